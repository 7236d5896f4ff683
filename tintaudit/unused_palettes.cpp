/*
 * Closes a run with either one backslash error or one finding for each entry still without k_used,
 * so it must follow the image name stage, which sets that flag.
 */
#include "tintaudit/unused_palettes.h"

namespace tintaudit {

void report_unused_palettes(TintRun& run) {
  findings::Finding finding;
  if (run.backslash) {
    finding.kind = findings::Kind::Backslash;
    finding.severity = findings::Severity::Error;
    finding.origin = run.backslash_origin;
    // If memory ran out for the name, the error is still reported, with its path left unset.
    if (!run.backslash_name.failed) finding.path = common::view_of(run.backslash_name);
    // Names with backslashes that matched nothing marked no entry used, so a list of unused
    // palettes could be misleading.
    return report(run, finding);
  }
  finding.kind = findings::Kind::UnusedPalette;
  finding.severity = findings::Severity::Efficiency;
  const PaletteList& list = run.palettes;
  for (std::size_t offset = 0; offset < list.records.size;) {
    const common::Record entry = common::record_at(list.records, offset);
    if ((*entry.flags & k_used) == 0) {
      finding.path = entry.name;
      finding.origin = origin_of(list, entry);
      report(run, finding);
    }
    offset = entry.next;
  }
}

} // namespace tintaudit
