/*
 * Frees what a RunState holds and puts it back to its initial state, so that it can serve another
 * run.
 */
#include "refaudit/run_state.h"

#include <initializer_list>

namespace refaudit {

void release_run_state(RunState& run) {
  for (FileList* list : {&run.ani_list, &run.wav_list, &run.txt_list}) release_file_list(*list);
  common::release_index(run.txt_by_checksum);
  for (TextBuffer* text : {&run.scan.f_directory, &run.scan.m_directory, &run.scan.y_directory,
                           &run.scan.token, &run.scan.candidate_path})
    common::release_text(*text);
  common::release_text(run.other_case.written);
  for (TextBuffer& value : run.other_case.first_values) common::release_text(value);
  common::release_lookup_queue(run.lookups);
  // Comes last, since it overwrites the handles that the releases need. It also clears the output,
  // the sink and the counts.
  run = RunState{};
}

} // namespace refaudit
