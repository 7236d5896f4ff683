#pragma once
// The run-wide values of one refaudit run, owned by the main flow and updated by every stage.
#include "file_list.h"
#include "memory.h"
#include "output.h"

#include <cstddef>
#include <string_view>

// The animal's internal name: the lower-cased start of the uca/ai file's base name.
struct InternalName {
  char text[9] = {};
  std::size_t length = 0;
};

inline std::string_view view_of(const InternalName& name) {
  return {name.text, name.length};
}

// The directories set in the AnimPath section, and the scratch texts of the uca/ai scan.
struct ConfigScratch {
  TextBuffer f_directory;
  TextBuffer m_directory;
  TextBuffer y_directory;
  TextBuffer token;
  TextBuffer candidate_path;
};

struct RunState {
  Output* out = nullptr;
  Arena arena;
  bool compact = false;
  InternalName internal_name;
  FileList ani_list;
  FileList wav_list;
  FileList txt_list;
  EntryIndex txt_by_checksum{IndexKey::Checksum};
  ConfigScratch scan;
  long long warning_count = 0;
  long long efficiency_count = 0;
};

// Gives back all memory of the run; only tests and fuzzing, which run many times, need it.
void release_run_state(RunState& run);

// Prints the message for memory that ran out and ends the run with `code`.
[[noreturn]] void end_for_memory(RunState& run, Allocation failure, int code);
