#include "stage.h"

namespace common {

void write_memory_message(Output& out, StageFailure failure) {
  write_text(out, failure == StageFailure::EntryMemory
                      ? "Space could not be allocated for file list.\n"
                      : "Space could not be allocated for file name.\n");
}

void end_for_failure(Output& out, const char* path, StageFailure failure, const StageExits& exits) {
  if (failure == StageFailure::ReadFailed) {
    write_text(out, "File ");
    write_text(out, path);
    write_text(out, " could not be opened.\n");
    end_run(out, exits.unopened);
  }
  write_memory_message(out, failure);
  end_run(out, failure == StageFailure::EntryMemory ? exits.entry_memory : exits.name_memory);
}

} // namespace common
