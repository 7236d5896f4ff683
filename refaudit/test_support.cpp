/*
 * Lets tests run single stages, or a whole audit, on texts in memory. Each helper wraps its text
 * in a line reader, runs the stage on the TestRun's state and flushes, so that the captured string
 * is complete when the helper returns. audit_texts chains the stages in the order of a real run
 * and returns all that was printed.
 */
#include "test_support.h"

#include "command_line.h"
#include "config_scan.h"
#include "final_report.h"
#include "media_listing.h"
#include "txt_list.h"

namespace refaudit {
namespace {

template <typename Stage> StageFailure run_on_text(std::string_view text, Stage stage) {
  common::LineReader reader = common::line_reader_for_text(text, 64);
  const StageFailure failure = stage(reader);
  // Released whether or not the stage failed, so a stage must not keep the reader.
  common::release_line_reader(reader);
  return failure;
}

} // namespace

TestRun::TestRun(std::string_view config_path, bool compact) {
  // The run gets only a plain pointer to the output, which the TestRun owns and which therefore
  // has to outlive the run's use of it.
  common::output_to_string(*out, &output);
  run.out = out.get();
  run.compact = compact;
  run.internal_name = derive_internal_name(config_path);
}

TestRun::~TestRun() {
  release_run_state(run);
}

StageFailure load_media_text(TestRun& test, std::string_view text) {
  const StageFailure failure = run_on_text(
      text, [&](common::LineReader& reader) { return load_media_listing(reader, test.run); });
  common::flush_output(*test.out);
  return failure;
}

StageFailure load_txt_text(TestRun& test, std::string_view text) {
  const StageFailure failure = run_on_text(
      text, [&](common::LineReader& reader) { return load_txt_list(reader, test.run); });
  common::flush_output(*test.out);
  return failure;
}

StageFailure scan_config_text(TestRun& test, std::string_view text) {
  const StageFailure failure = run_on_text(
      text, [&](common::LineReader& reader) { return scan_config_file(reader, test.run); });
  common::flush_output(*test.out);
  return failure;
}

std::string audit_texts(const AuditInputs& inputs) {
  TestRun test(inputs.config_path, inputs.compact);
  test.run.sink = inputs.sink;
  // The && chain stops at the first stage that fails: later inputs are not read, and the reports
  // below are left out, but what was printed up to then is still returned.
  if (load_media_text(test, inputs.media_listing) == StageFailure::None &&
      load_txt_text(test, inputs.txt_listing) == StageFailure::None &&
      scan_config_text(test, inputs.config) == StageFailure::None &&
      run_on_text(inputs.saved_output, [&](common::LineReader& reader) {
        return replay_saved_messages(reader, test.run);
      }) == StageFailure::None) {
    report_unreferenced_entries(test.run);
    if (test.run.compact) print_summary_lines(test.run);
  }
  // The replay and the reports wrote after the last helper's flush, so their text may still be
  // buffered.
  common::flush_output(*test.out);
  return test.output;
}

std::string describe_list(const FileList& list) {
  std::string text;
  // Entries are stepped through by the offset of the next one, not by an index, and come out in
  // listing order. A star after the name marks a used entry.
  for (std::size_t offset = 0; offset < list.size;) {
    const FileEntry entry = entry_at(list, offset);
    text += entry.name;
    text += *entry.flags & k_used ? "*\n" : "\n";
    offset = entry.next;
  }
  return text;
}

} // namespace refaudit
