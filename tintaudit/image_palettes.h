#pragma once
// Stage 3: the palette names that the archive's image files mention, one per line. A name is
// looked up when, without at most two trailing line-end characters, it is 5 characters or
// longer and ends in ".pal", ".PAL" or ".Pal"; every other line is passed over. Stage 4 lists the
// palettes that no name matched.
#include "line_reader.h"
#include "palette_list.h"

// Marks the palettes that the names match and reports the missing ones; returns the backslash
// flag: 'Y' when a missing name was written with backslashes.
char check_image_palettes(LineReader& reader, TintRun& run);

// The backslash error line, or else the names of the palettes that no name matched.
void report_unused_palettes(TintRun& run, char backslash_flag);
