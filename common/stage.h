#pragma once
// What a stage of either program hands back, how a stage reads a file, and how a main flow
// ends the run on a failure: with its program's message for it and its code.
#include "common/line_reader.h"
#include "common/output.h"

#include <cstdio>
#include <string_view>

namespace common {

// Why a stage stopped before the end of its input.
enum class StageFailure {
  None,
  EntryMemory, // no memory for a list's records or an index
  NameMemory,  // no memory for a name, a line or another text
  ReadFailed,  // the input could not be opened or read to its end
};

// The failure of a stage whose reading ended with `status`, unless `failure` stopped it first:
// memory that ran out for a line is name memory.
inline StageFailure failure_of_reading(ReadStatus status, StageFailure failure) {
  if (failure != StageFailure::None) return failure;
  if (status == ReadStatus::OutOfMemory) return StageFailure::NameMemory;
  if (status == ReadStatus::ReadFailed) return StageFailure::ReadFailed;
  return StageFailure::None;
}

// Opens `path` for reading as text, hands a reader of it to `read` and closes it; ReadFailed
// when the file cannot be opened.
template <typename Read> StageFailure read_file(const char* path, Read read) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return StageFailure::ReadFailed;
  LineReader reader = line_reader_for_file(file);
  const StageFailure failure = read(reader);
  release_line_reader(reader);
  std::fclose(file);
  return failure;
}

// The exit codes of one stage: its file cannot be opened or read, or memory ran out for a list
// or for a name.
struct StageExits {
  int unopened;
  int entry_memory;
  int name_memory;
};

// What a program says for each failure: the unopened file's path goes between the two parts of
// the first.
struct FailureTexts {
  std::string_view unopened_before;
  std::string_view unopened_after;
  std::string_view entry_memory;
  std::string_view name_memory;
};

// Writes the program's text for a memory failure.
void write_memory_message(Output& out, StageFailure failure, const FailureTexts& texts);

// Writes why the stage reading `path` stopped and ends the run with that failure's code.
[[noreturn]] void end_for_failure(Output& out, const char* path, StageFailure failure,
                                  const StageExits& exits, const FailureTexts& texts);

} // namespace common
