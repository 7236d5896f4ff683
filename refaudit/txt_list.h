#pragma once
// Stage 2: the archive's text files with their CRC-32s. A name is kept when it has 15
// characters or more, begins with a letter and has the internal name right after its first 8
// characters; a text file whose CRC-32 equals an earlier one's is reported as a duplicate. The
// text form is the verbose listing (`unzip -v` filtered to .txt names), a table with fixed
// columns: the CRC-32 at offsets 48 to 55 and the name from offset 58 on; a line whose offset 1
// holds a letter is no member's row (a header), and neither is one too short to hold a name.
#include "common/line_reader.h"
#include "refaudit/run_state.h"

namespace refaudit {

// Takes one text file of the archive: its name and the 8 characters of its CRC-32.
StageFailure add_txt_file(RunState& run, std::string_view name, const char* checksum,
                          Origin origin);
// Ends the stage after a read that ended with `read`: reports the duplicates in listing order,
// also after a failed read, and indexes the list by name; hands back the first failure.
StageFailure finish_txt_list(RunState& run, StageFailure read);

// Reads the verbose listing into add_txt_file, one record per member row.
StageFailure load_txt_list(common::LineReader& reader, RunState& run);

} // namespace refaudit
