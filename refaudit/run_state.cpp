#include "run_state.h"

#include <initializer_list>

namespace refaudit {

void release_run_state(RunState& run) {
  for (EntryIndex* index :
       {&run.ani_list.by_name, &run.wav_list.by_name, &run.txt_list.by_name, &run.txt_by_checksum})
    common::release_memory(index->slots);
  for (FileList* list : {&run.ani_list, &run.wav_list, &run.txt_list})
    common::release_memory(list->records);
  for (TextBuffer* text : {&run.scan.f_directory, &run.scan.m_directory, &run.scan.y_directory,
                           &run.scan.token, &run.scan.candidate_path})
    common::release_text(*text);
  run = RunState{};
}

} // namespace refaudit
