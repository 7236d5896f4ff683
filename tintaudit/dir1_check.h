#pragma once
// Stage 2: the dir1 settings of the archive's animation files, one "dir1 = value" line each;
// blanks may stand around the key and the '=', and a blank, a line end or ';' ends the value.
// A value names a palette folder: lower-cased, it must begin the name, from position 8 on, of
// the head of some directory group. Lines that fit no such form are passed over.
#include "line_reader.h"
#include "palette_list.h"

#include <string_view>

namespace tintaudit {

StageFailure check_dir1_settings(common::LineReader& reader, TintRun& run);

// The value of a dir1 setting line as written, or empty when the line is none.
std::string_view find_dir1_value(std::string_view line);

} // namespace tintaudit
