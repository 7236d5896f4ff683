#pragma once
// Stage 2: the dir1 settings of the archive's animation files. A value names a palette folder:
// lower-cased, it must begin the name, from position 8 on, of the head of some directory group.
// The text form is one "dir1 = value" line per setting: blanks may stand around the key and the
// '=', and a blank, a line end or ';' ends the value; lines that fit no such form are passed
// over.
#include "common/line_reader.h"
#include "tintaudit/palette_list.h"

#include <string_view>

namespace tintaudit {

// Starts the stage: indexes the group heads' folders.
StageFailure start_dir1_check(TintRun& run);
// Takes the value of one setting, as written, from `origin`.
StageFailure check_dir1_value(TintRun& run, std::string_view value, Origin origin);
// Ends the stage: answers the values still queued and gives back the folder index.
void finish_dir1_check(TintRun& run);

// Reads dir1 lines into check_dir1_value, the stage's start and end included.
StageFailure check_dir1_settings(common::LineReader& reader, TintRun& run);

// The value of a dir1 setting line as written, or empty when the line is none.
std::string_view find_dir1_value(std::string_view line);

} // namespace tintaudit
