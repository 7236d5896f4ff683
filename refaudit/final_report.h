#pragma once
// Stage 4: the saved output of a tintaudit run. Lines that begin with '*' (its error lines) are
// shown again; every other line that holds the internal name is a palette nobody uses. Then the
// sound and text files that no reference named, and in compact mode the two totals.
#include "line_reader.h"
#include "run_state.h"

namespace refaudit {

StageFailure replay_saved_messages(common::LineReader& reader, RunState& run);
void report_unreferenced_entries(RunState& run);
void print_summary_lines(RunState& run);

} // namespace refaudit
