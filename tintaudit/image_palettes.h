#pragma once
// Stage 3: the palette names that the archive's image files mention. A name is looked up when
// it is 5 characters or longer and ends in ".pal", ".PAL" or ".Pal"; every other name is passed
// over. The text form is one name per line, without at most two trailing line-end characters.
#include "common/line_reader.h"
#include "tintaudit/palette_list.h"

namespace tintaudit {

// Starts the stage: lookups answer into the run.
void start_image_palettes(TintRun& run);
// Takes one palette name, in its own case, from `origin`: marks the palette it matches, or
// reports it missing; a missing name written with backslashes sets the run's backslash flag.
StageFailure check_palette_name(TintRun& run, std::string_view name, Origin origin);
// Ends the stage: answers the names still queued.
void finish_image_palettes(TintRun& run);

// Reads palette names into check_palette_name, the stage's start and end included.
StageFailure check_image_palettes(common::LineReader& reader, TintRun& run);

} // namespace tintaudit
