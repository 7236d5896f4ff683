#include "unused_palettes.h"

namespace tintaudit {

void report_unused_palettes(TintRun& run) {
  findings::Finding finding;
  if (run.backslash_line != 0) {
    finding.kind = findings::Kind::Backslash;
    finding.severity = findings::Severity::Error;
    finding.place = {findings::Input::PalsListing, run.backslash_line};
    return report(run, finding);
  }
  finding.kind = findings::Kind::UnusedPalette;
  finding.severity = findings::Severity::Efficiency;
  const PaletteList& list = run.palettes;
  for (std::size_t offset = 0; offset < list.size;) {
    const PaletteEntry entry = palette_at(list, offset);
    if ((*entry.flags & k_used) == 0) {
      finding.path = entry.name;
      finding.place = {findings::Input::PalListing, keeps_findings(run) ? line_of(entry) : 0};
      report(run, finding);
    }
    offset = entry.next;
  }
}

} // namespace tintaudit
