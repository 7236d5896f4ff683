#include "unused_palettes.h"

namespace tintaudit {

void report_unused_palettes(TintRun& run) {
  if (run.backslash_name_missing) {
    write_text(*run.out, "***** Error: Pal file path has backslash.\n");
    return;
  }
  const PaletteList& list = run.palettes;
  for (std::size_t offset = 0; offset < list.size;) {
    const PaletteEntry entry = palette_at(list, offset);
    if ((*entry.flags & k_used) == 0) {
      write_text(*run.out, entry.name);
      write_text(*run.out, "\n");
    }
    offset = entry.next;
  }
}

} // namespace tintaudit
