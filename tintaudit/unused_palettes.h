#pragma once
// Stage 4: the closing lines of a run, from the palette list alone.
#include "tintaudit/palette_list.h"

namespace tintaudit {

// The backslash error line when a missing name was written with backslashes, or else the
// names of the palettes that no name matched, in listing order.
void report_unused_palettes(TintRun& run);

} // namespace tintaudit
