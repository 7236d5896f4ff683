#include "run_state.h"

#include <initializer_list>

void end_for_memory(RunState& run, Allocation failure, int code) {
  write_text(*run.out, failure == Allocation::NoEntry
                           ? "Space could not be allocated for file list.\n"
                           : "Space could not be allocated for file name.\n");
  end_run(*run.out, code);
}

void release_run_state(RunState& run) {
  for (EntryIndex* index :
       {&run.ani_list.by_name, &run.wav_list.by_name, &run.txt_list.by_name, &run.txt_by_checksum})
    release_memory(index->slots);
  for (FileList* list : {&run.ani_list, &run.wav_list, &run.txt_list})
    release_memory(list->records);
  for (TextBuffer* text : {&run.scan.f_directory, &run.scan.m_directory, &run.scan.y_directory,
                           &run.scan.token, &run.scan.candidate_path, &run.scan.queued_paths})
    release_text(*text);
  run = RunState{};
}
