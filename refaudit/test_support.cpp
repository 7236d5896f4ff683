#include "test_support.h"

#include "command_line.h"
#include "config_scan.h"
#include "final_report.h"
#include "media_listing.h"
#include "txt_list.h"

namespace {

template <typename Stage> void run_on_text(std::string_view text, Stage stage) {
  LineReader reader = line_reader_for_text(text, 64);
  stage(reader);
  release_line_reader(reader);
}

} // namespace

TestRun::TestRun(std::string_view config_path, bool compact) {
  output_to_string(*out, &output);
  run.out = out.get();
  run.compact = compact;
  run.internal_name = derive_internal_name(config_path);
}

TestRun::~TestRun() {
  release_run_state(run);
}

void load_media_text(TestRun& test, std::string_view text) {
  run_on_text(text, [&](LineReader& reader) { load_media_listing(reader, test.run); });
  flush_output(*test.out);
}

void load_txt_text(TestRun& test, std::string_view text) {
  run_on_text(text, [&](LineReader& reader) { load_txt_list(reader, test.run); });
  flush_output(*test.out);
}

void scan_config_text(TestRun& test, std::string_view text) {
  run_on_text(text, [&](LineReader& reader) { scan_config_file(reader, test.run); });
  flush_output(*test.out);
}

std::string audit_texts(const AuditInputs& inputs) {
  TestRun test(inputs.config_path, inputs.compact);
  load_media_text(test, inputs.media_listing);
  load_txt_text(test, inputs.txt_listing);
  scan_config_text(test, inputs.config);
  run_on_text(inputs.saved_output,
              [&](LineReader& reader) { replay_saved_messages(reader, test.run); });
  report_unreferenced_entries(test.run);
  if (test.run.compact) print_summary_lines(test.run);
  flush_output(*test.out);
  return test.output;
}

std::string describe_list(const FileList& list) {
  std::string text;
  for (std::size_t offset = 0; offset < list.size;) {
    const FileEntry entry = entry_at(list, offset);
    text += entry.name;
    text += *entry.flags & k_used ? "*\n" : "\n";
    offset = entry.next;
  }
  return text;
}
