#pragma once
// Stage 4: the findings of a saved palette audit, then the sound and text files that no
// reference named, and in compact mode the two totals. A saved error line is shown again; a
// palette that no image names is an efficiency message when its path holds the internal name.
// The text form is the saved output of a tintaudit run: lines that begin with '*' are its error
// lines, every other line the path of an unused palette.
#include "common/line_reader.h"
#include "refaudit/run_state.h"

namespace refaudit {

// Takes one finding of the saved palette audit; its origin stays with it.
inline void replay_saved_finding(RunState& run, findings::Finding saved) {
  const bool error_line = findings::is_saved_error_line(saved);
  if (!error_line && saved.path.find(view_of(run.internal_name)) == std::string_view::npos) return;
  saved.replayed = true;
  if (!error_line) {
    ++run.efficiency_count;
    saved.severity = findings::Severity::Efficiency;
  }
  report(run, saved);
}

// Reads a saved tintaudit output into replay_saved_finding, one finding per line.
StageFailure replay_saved_messages(common::LineReader& reader, RunState& run);

void report_unreferenced_entries(RunState& run);
void print_summary_lines(RunState& run);

} // namespace refaudit
