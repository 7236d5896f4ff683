/*
 * Asks the sources stage by stage and hands back the first failure with its stage, so the closing
 * report runs only after all three went through.
 */
#include "tintaudit/palette_audit.h"

#include "tintaudit/unused_palettes.h"

namespace tintaudit {

AuditEnd run_palette_audit(TintRun& run, AuditSources& sources) {
  StageFailure failure = sources.palettes(run);
  // PaletteList::find searches the index built here, so it must exist before later stages queue
  // lookups; running out of memory for it counts as a listing failure.
  if (failure == StageFailure::None) failure = finish_palette_list(run);
  if (failure != StageFailure::None) return {Stage::PalListing, failure};
  failure = sources.dir1(run);
  if (failure != StageFailure::None) return {Stage::Dir1Settings, failure};
  failure = sources.pals(run);
  if (failure != StageFailure::None) return {Stage::ImagePalettes, failure};
  report_unused_palettes(run);
  return {};
}

} // namespace tintaudit
