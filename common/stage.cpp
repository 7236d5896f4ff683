/*
 * Turns a stage's failure into its message and its exit code, both supplied by the caller.
 */
#include "common/stage.h"

namespace common {

void write_memory_message(Output& out, StageFailure failure, const FailureTexts& texts) {
  // Whatever is not EntryMemory gets the name text, so ReadFailed must be handled before this
  // call.
  write_text(out, failure == StageFailure::EntryMemory ? texts.entry_memory : texts.name_memory);
}

void end_for_failure(Output& out, const char* path, StageFailure failure, const StageExits& exits,
                     const FailureTexts& texts) {
  if (failure == StageFailure::ReadFailed) {
    write_text(out, texts.unopened_before);
    write_text(out, path);
    write_text(out, texts.unopened_after);
    // Must not return, or the memory message would follow.
    end_run(out, exits.unopened);
  }
  write_memory_message(out, failure, texts);
  end_run(out, failure == StageFailure::EntryMemory ? exits.entry_memory : exits.name_memory);
}

} // namespace common
