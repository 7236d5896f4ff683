#pragma once
// Stage 1: the media listing, one archive path per line (`unzip -Z1` filtered to .ani and .wav).
// A line is cut at its first carriage return or line feed and lower-cased; it is kept only with
// 15 characters or more and with the internal name from its ninth character on. Paths ending in
// 'v' go to the wav list, all others to the ani list. Every other line is passed over.
#include "line_reader.h"
#include "run_state.h"

namespace refaudit {

StageFailure load_media_listing(common::LineReader& reader, RunState& run);

} // namespace refaudit
