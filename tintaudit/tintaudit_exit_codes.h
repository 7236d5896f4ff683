#pragma once
// Every way a tintaudit run can end, by exit code.
#include "common/stage.h"

namespace tintaudit {

constexpr int k_exit_ok = 0;
constexpr int k_exit_pal_list_unopened = 1;
constexpr int k_exit_list_memory = 2;
constexpr int k_exit_name_memory = 3; // also a line too long to hold in memory
constexpr int k_exit_dir1_unopened = 4;
constexpr int k_exit_pals_unopened = 5;
constexpr int k_exit_output_lost = 6;

constexpr common::FailureTexts k_failure_texts{"File ", " could not be opened.\n",
                                               "Space could not be allocated for file list.\n",
                                               "Space could not be allocated for file name.\n"};

// By stage: its file cannot be opened or read, or memory ran out for the list or for a name.
constexpr common::StageExits k_pal_list_exits{k_exit_pal_list_unopened, k_exit_list_memory,
                                              k_exit_name_memory};
constexpr common::StageExits k_dir1_exits{k_exit_dir1_unopened, k_exit_list_memory,
                                          k_exit_name_memory};
constexpr common::StageExits k_pals_exits{k_exit_pals_unopened, k_exit_list_memory,
                                          k_exit_name_memory};

} // namespace tintaudit
