/*
 * Runs the stages in a fixed order and returns at the first failure with the stage it belongs to,
 * so unused files are reported only after every reference has been seen.
 */
#include "refaudit/reference_audit.h"

#include "refaudit/final_report.h"
#include "refaudit/media_listing.h"
#include "refaudit/txt_list.h"

namespace refaudit {

AuditEnd run_reference_audit(RunState& run, AuditSources& sources) {
  StageFailure failure = sources.media(run);
  if (failure == StageFailure::None) failure = finish_media_lists(run);
  if (failure != StageFailure::None) return {Stage::MediaListing, failure};

  // Unlike finish_media_lists, this is called after a failed read too and receives that failure.
  failure = finish_txt_list(run, sources.txt(run));
  if (failure != StageFailure::None) return {Stage::TxtListing, failure};

  failure = sources.config(run);
  if (failure != StageFailure::None) return {Stage::Config, failure};

  failure = sources.saved(run);
  if (failure != StageFailure::None) return {Stage::SavedAudit, failure};
  report_unreferenced_entries(run);
  if (run.compact) print_summary_lines(run);
  return {};
}

} // namespace refaudit
