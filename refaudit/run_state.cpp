#include "run_state.h"

void end_for_memory(RunState& run, Allocation failure, int code) {
  write_text(*run.out, failure == Allocation::NoEntry
                           ? "Space could not be allocated for file list.\n"
                           : "Space could not be allocated for file name.\n");
  end_run(*run.out, code);
}
