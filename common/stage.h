#pragma once
// What a stage of either program hands back to its main flow, and how a main flow runs a stage
// on a file: a file that cannot be opened or read to its end, or memory that runs out, ends the
// run with its message and the stage's code.
#include "line_reader.h"
#include "output.h"

#include <cstdio>

namespace common {

// Why a stage stopped before the end of its input.
enum class StageFailure {
  None,
  EntryMemory, // no memory for a list's records or an index
  NameMemory,  // no memory for a name, a line or another text
  ReadFailed,  // the input could not be read to its end
};

// The exit codes of one stage: its file cannot be opened or read, or memory ran out for a list
// or for a name.
struct StageExits {
  int unopened;
  int entry_memory;
  int name_memory;
};

// Prints the message of a memory failure: for a list or for a name.
void write_memory_message(Output& out, StageFailure failure);

// Prints why the stage reading `path` stopped and ends the run with that failure's code.
[[noreturn]] void end_for_failure(Output& out, const char* path, StageFailure failure,
                                  const StageExits& exits);

// Opens `path`, runs `stage` on a reader of it and closes it, ending the run on a failure.
template <typename Stage>
void run_file_stage(Output& out, const char* path, const StageExits& exits, Stage stage) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) end_for_failure(out, path, StageFailure::ReadFailed, exits);
  LineReader reader = line_reader_for_file(file);
  const StageFailure failure = stage(reader);
  release_line_reader(reader);
  std::fclose(file);
  if (failure != StageFailure::None) end_for_failure(out, path, failure, exits);
}

} // namespace common
