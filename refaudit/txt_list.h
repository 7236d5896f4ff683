#pragma once
// Stage 2: the verbose listing of the archive's text files (`unzip -v` filtered to .txt names),
// a table with fixed columns: the CRC-32 at offsets 48 to 55 and the path from offset 58 on. A
// line is taken when offset 1 holds no letter, offset 58 holds a letter, the internal name
// stands at offset 66, and the line without its line end has 73 characters or more; every other
// line (headers, totals, other folders) is passed over. A text file whose CRC-32 equals an
// earlier one's is reported as a duplicate.
#include "line_reader.h"
#include "run_state.h"

namespace refaudit {

// Loads the txt list, indexes it by name, and reports the duplicates of the entries it read,
// also when a read fails part-way.
StageFailure load_txt_list(common::LineReader& reader, RunState& run);

} // namespace refaudit
