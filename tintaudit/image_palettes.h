#pragma once
// Stage 3: the palette names that the archive's image files mention, one per line. A name is
// looked up when, without at most two trailing line-end characters, it is 5 characters or
// longer and ends in ".pal", ".PAL" or ".Pal"; every other line is passed over.
#include "line_reader.h"
#include "palette_list.h"

namespace tintaudit {

// Marks the palettes that the names match and reports the missing ones; a missing name written
// with backslashes sets the run's backslash flag instead.
StageFailure check_image_palettes(common::LineReader& reader, TintRun& run);

} // namespace tintaudit
