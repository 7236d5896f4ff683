/*
 * Runs single stages on in-memory texts against one TestTintRun, whose state carries over from
 * call to call: the palettes loaded first are what the later checks work on. Printed text collects
 * in the run's string.
 */
#include "test_support.h"

#include "dir1_check.h"
#include "image_palettes.h"
#include "unused_palettes.h"

namespace tintaudit {
namespace {

template <typename Stage>
StageFailure run_on_text(TestTintRun& test, std::string_view text, Stage stage) {
  // The small size of 64 makes longer texts cross the reader's blocks.
  common::LineReader reader = common::line_reader_for_text(text, 64);
  const StageFailure failure = stage(reader, test.run);
  common::release_line_reader(reader);
  // Flushing after a failure as well lets `output` show what the stage printed before it stopped.
  common::flush_output(*test.out);
  return failure;
}

} // namespace

TestTintRun::TestTintRun() {
  common::output_to_string(*out, &output);
  run.out = out.get();
}

TestTintRun::~TestTintRun() {
  // The run's buffers are not freed by its own destructor, so a test that ends early still gives
  // them back here.
  release_tint_run(run);
}

StageFailure load_palettes_text(TestTintRun& test, std::string_view text) {
  return run_on_text(test, text, load_palette_list);
}

StageFailure check_dir1_text(TestTintRun& test, std::string_view text) {
  return run_on_text(test, text, check_dir1_settings);
}

StageFailure check_pals_text(TestTintRun& test, std::string_view text) {
  return run_on_text(test, text, check_image_palettes);
}

std::string audit_palette_texts(std::string_view pal_listing, std::string_view dir1_lines,
                                std::string_view pals_names) {
  TestTintRun test;
  // The && chain keeps the stage order and skips all that follows a failure, the closing report
  // included; text printed before the failure is still returned.
  if (load_palettes_text(test, pal_listing) == StageFailure::None &&
      check_dir1_text(test, dir1_lines) == StageFailure::None &&
      check_pals_text(test, pals_names) == StageFailure::None)
    report_unused_palettes(test.run);
  common::flush_output(*test.out);
  return test.output;
}

std::string describe_palettes(const PaletteList& list) {
  std::string text;
  for (std::size_t offset = 0; offset < list.size;) {
    const PaletteEntry entry = palette_at(list, offset);
    if (*entry.flags & k_group_head) text += '>';
    text += entry.name;
    // & binds tighter than ?:, so the flag test picks the ending: "*\n" for a used entry, "\n"
    // otherwise.
    text += *entry.flags & k_used ? "*\n" : "\n";
    offset = entry.next;
  }
  return text;
}

} // namespace tintaudit
