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

// The list that a reference is looked up in; a dropped reference is looked up nowhere.
enum class SearchList { Dropped, Ani, Wav, Txt };

// A reference waiting to be looked up: where its path stands in the queued paths.
struct QueuedLookup {
  std::size_t start;
  std::size_t length;
  SearchList list;
};

constexpr std::size_t k_queued_lookups = 64;

// The directories set in the AnimPath section, and the scratch texts of the uca/ai scan.
struct ConfigScratch {
  TextBuffer f_directory;
  TextBuffer m_directory;
  TextBuffer y_directory;
  TextBuffer token;
  TextBuffer candidate_path;
  // References waiting to be looked up together, and their paths end to end.
  QueuedLookup queued[k_queued_lookups];
  std::size_t queued_count = 0;
  TextBuffer queued_paths;
};

struct RunState {
  Output* out = nullptr;
  bool compact = false;
  InternalName internal_name;
  FileList ani_list;
  FileList wav_list;
  FileList txt_list;                  // keeps checksums, from stage 2 on
  std::size_t general_info_walks = 0; // lookups of the txt list by walking, before its index
  EntryIndex txt_by_checksum{IndexKey::Checksum};
  ConfigScratch scan;
  long long warning_count = 0;
  long long efficiency_count = 0;
};

// Gives back all memory of the run; only tests and fuzzing, which run many times, need it.
void release_run_state(RunState& run);

// Prints the message for memory that ran out and ends the run with `code`.
[[noreturn]] void end_for_memory(RunState& run, Allocation failure, int code);
