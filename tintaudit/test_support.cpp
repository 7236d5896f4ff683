#include "test_support.h"

#include "dir1_check.h"
#include "image_palettes.h"

namespace {

template <typename Stage> void run_on_text(std::string_view text, Stage stage) {
  LineReader reader = line_reader_for_text(text, 64);
  stage(reader);
  release_line_reader(reader);
}

} // namespace

TestTintRun::TestTintRun() {
  output_to_string(*out, &output);
  run.out = out.get();
}

TestTintRun::~TestTintRun() {
  release_tint_run(run);
}

void load_palettes_text(TestTintRun& test, std::string_view text) {
  run_on_text(text, [&](LineReader& reader) { load_palette_list(reader, test.run); });
  flush_output(*test.out);
}

void check_dir1_text(TestTintRun& test, std::string_view text) {
  run_on_text(text, [&](LineReader& reader) { check_dir1_settings(reader, test.run); });
  flush_output(*test.out);
}

char check_pals_text(TestTintRun& test, std::string_view text) {
  char backslash_flag = 'N';
  run_on_text(text,
              [&](LineReader& reader) { backslash_flag = check_image_palettes(reader, test.run); });
  flush_output(*test.out);
  return backslash_flag;
}

std::string audit_palette_texts(std::string_view pal_listing, std::string_view dir1_lines,
                                std::string_view pals_names) {
  TestTintRun test;
  load_palettes_text(test, pal_listing);
  check_dir1_text(test, dir1_lines);
  const char backslash_flag = check_pals_text(test, pals_names);
  report_unused_palettes(test.run, backslash_flag);
  flush_output(*test.out);
  return test.output;
}

std::string describe_palettes(const PaletteList& list) {
  std::string text;
  for (std::size_t offset = 0; offset < list.size;) {
    const PaletteEntry entry = palette_at(list, offset);
    if (*entry.flags & k_group_head) text += '>';
    text += entry.name;
    text += *entry.flags & k_used ? "*\n" : "\n";
    offset = entry.next;
  }
  return text;
}
