/*
 * Feeds in-memory texts to the stages in two ways. The single-stage helpers work on a TestTintRun
 * that the caller keeps, so the palettes must be loaded before the checks; audit_palette_texts
 * instead wraps three texts as sources and leaves order and stopping to run_palette_audit. Output
 * is captured in a string that is complete only after a flush.
 */
#include "tintaudit/tintaudit_test_support.h"

#include "tintaudit/dir1_check.h"
#include "tintaudit/image_palettes.h"
#include "tintaudit/palette_audit.h"
#include "tintaudit/unused_palettes.h"

namespace tintaudit {
namespace {

// Reads in small blocks, so that lines cross the reader's blocks.
template <typename Stage>
StageFailure run_on_text(TestTintRun& test, std::string_view text, Stage stage) {
  common::LineReader reader = common::line_reader_for_text(text, 64);
  const StageFailure failure = stage(reader, test.run);
  common::release_line_reader(reader);
  common::flush_output(*test.out);
  return failure;
}

// Each stage reads its text.
struct TextSources final : AuditSources {
  // Views only: the texts must outlive the sources, which read them when their stage is asked.
  std::string_view pal_listing, dir1_lines, pals_names;

  TextSources(std::string_view pal_listing, std::string_view dir1_lines,
              std::string_view pals_names)
      : pal_listing(pal_listing), dir1_lines(dir1_lines), pals_names(pals_names) {}
  StageFailure palettes(TintRun& run) override {
    return from_text(pal_listing, load_palette_list, run);
  }
  StageFailure dir1(TintRun& run) override {
    return from_text(dir1_lines, check_dir1_settings, run);
  }
  StageFailure pals(TintRun& run) override {
    return from_text(pals_names, check_image_palettes, run);
  }

  // Unlike run_on_text this does not flush; audit_palette_texts flushes once, after the closing
  // report.
  static StageFailure from_text(std::string_view text,
                                StageFailure (*load)(common::LineReader&, TintRun&), TintRun& run) {
    common::LineReader reader = common::line_reader_for_text(text, 64);
    const StageFailure failure = load(reader, run);
    // The reader is released whether or not the stage failed; the failure was taken before.
    common::release_line_reader(reader);
    return failure;
  }
};

} // namespace

TestTintRun::TestTintRun() {
  // `out` keeps a pointer to `output`, so both must stay in place for the life of the run; this is
  // why the type cannot be copied.
  common::output_to_string(*out, &output);
  run.out = out.get();
}

TestTintRun::~TestTintRun() {
  release_tint_run(run);
}

StageFailure load_palettes_text(TestTintRun& test, std::string_view text) {
  const StageFailure failure = run_on_text(test, text, load_palette_list);
  // Indexing belongs to loading here, as in run_palette_audit, so that later checks on the same
  // run can look names up. After a failed load it is skipped and the load's failure is returned.
  return failure == StageFailure::None ? finish_palette_list(test.run) : failure;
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
  TextSources sources(pal_listing, dir1_lines, pals_names);
  // The AuditEnd is dropped: a failed run shows only in the text, which then lacks the closing
  // lines.
  run_palette_audit(test.run, sources);
  common::flush_output(*test.out);
  return test.output;
}

std::string describe_palettes(const PaletteList& list) {
  std::string text;
  for (std::size_t offset = 0; offset < list.records.size;) {
    const common::Record entry = common::record_at(list.records, offset);
    if (*entry.flags & k_group_head) text += '>';
    text += entry.name;
    text += *entry.flags & k_used ? "*\n" : "\n";
    // Records lie one after another in a single block, and `next` is the offset of the following
    // one; the walk ends when it reaches the size.
    offset = entry.next;
  }
  return text;
}

} // namespace tintaudit
