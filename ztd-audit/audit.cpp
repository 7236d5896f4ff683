/*
 * Runs the stages of the two audits one after another on a shared run state and stops at the first
 * that fails. Each audit first loads its listings, reports what they leave unused or unreferenced
 * only when every stage succeeded, and releases its run state either way. The text saved by the
 * palette audit is the last input of the reference audit, so the palette audit has to come first.
 */
#include "audit.h"

#include "../refaudit/command_line.h"
#include "../refaudit/config_scan.h"
#include "../refaudit/final_report.h"
#include "../refaudit/media_listing.h"
#include "../refaudit/txt_list.h"
#include "../tintaudit/dir1_check.h"
#include "../tintaudit/image_palettes.h"
#include "../tintaudit/palette_list.h"
#include "../tintaudit/unused_palettes.h"

#include <memory>

namespace ztd_audit {
namespace {

// Runs `stage` on `text`; a text cannot fail to be read, so only memory can stop it.
template <typename Stage, typename Run>
auto run_on_text(std::string_view text, Stage stage, Run& run) {
  common::LineReader reader = common::line_reader_for_text(text);
  const auto failure = stage(reader, run);
  // The failure waits in a local, so the reader is released after a failed stage as well as after
  // a good one.
  common::release_line_reader(reader);
  return failure;
}

} // namespace

CoreFailure run_palette_audit(const Listings& listings, std::string& saved,
                              std::vector<Found>& found) {
  using tintaudit::StageFailure;
  auto out = std::make_unique<common::Output>();
  common::output_to_string(*out, &saved);
  Collector collector;
  start_collector(collector, found, out.get(), false, Style{});
  tintaudit::TintRun run;
  run.out = out.get();
  run.sink = sink_of(collector);
  StageFailure failure = run_on_text(listings.pal, tintaudit::load_palette_list, run);
  // A later stage runs only while `failure` is None, so the variable keeps the first failure, the
  // one the memory message is written from.
  if (failure == StageFailure::None)
    failure = run_on_text(listings.dir1, tintaudit::check_dir1_settings, run);
  if (failure == StageFailure::None)
    failure = run_on_text(listings.pals, tintaudit::check_image_palettes, run);
  if (failure == StageFailure::None) {
    tintaudit::report_unused_palettes(run);
  } else {
    tintaudit::write_memory_message(*out, failure);
  }
  // Flushed after both branches, so that `saved` holds the report or the memory message in full
  // when the caller reads it.
  common::flush_output(*out);
  tintaudit::release_tint_run(run);
  return failure == StageFailure::None ? CoreFailure::None : CoreFailure::OutOfMemory;
}

CoreFailure run_reference_audit(const Listings& listings, std::string_view saved,
                                std::string_view config_name, std::string_view config, bool compact,
                                common::Output& out, findings::Sink sink) {
  using refaudit::StageFailure;
  refaudit::RunState run;
  run.out = &out;
  run.sink = sink;
  run.compact = compact;
  run.internal_name = refaudit::derive_internal_name(config_name);
  StageFailure failure = run_on_text(listings.media, refaudit::load_media_listing, run);
  if (failure == StageFailure::None)
    failure = run_on_text(listings.txt, refaudit::load_txt_list, run);
  if (failure == StageFailure::None) failure = run_on_text(config, refaudit::scan_config_file, run);
  // The saved messages are replayed last, on a run that already holds both listings and the
  // config.
  if (failure == StageFailure::None)
    failure = run_on_text(saved, refaudit::replay_saved_messages, run);
  if (failure == StageFailure::None) {
    refaudit::report_unreferenced_entries(run);
    if (run.compact) refaudit::print_summary_lines(run);
  } else {
    refaudit::write_memory_message(out, failure);
  }
  refaudit::release_run_state(run);
  // Every stage failure becomes OutOfMemory. `out` belongs to the caller and is not flushed here.
  return failure == StageFailure::None ? CoreFailure::None : CoreFailure::OutOfMemory;
}

} // namespace ztd_audit
