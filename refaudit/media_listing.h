#pragma once
// Stage 1: the archive's animation and sound files. A path is kept only with 15 characters or
// more and with the internal name right after its first 8 characters; it is kept lower-cased,
// paths ending in 'v' in the wav list, all others in the ani list. The text form is the media
// listing, one archive path per line (`unzip -Z1` filtered to .ani and .wav): a line is cut at
// its first carriage return or line feed.
#include "common/line_reader.h"
#include "refaudit/run_state.h"

namespace refaudit {

// Takes one path of the archive from `origin`.
StageFailure add_media_path(RunState& run, std::string_view path, Origin origin);
// Ends the stage: indexes both lists.
StageFailure finish_media_lists(RunState& run);

// Reads the media listing into add_media_path, one record per line.
StageFailure load_media_listing(common::LineReader& reader, RunState& run);

} // namespace refaudit
