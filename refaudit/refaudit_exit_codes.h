#pragma once
// Every way a refaudit run can end, by exit code.
#include "common/stage.h"

namespace refaudit {

constexpr int k_exit_ok = 0;
constexpr int k_exit_media_unopened = 1;
constexpr int k_exit_media_list_memory = 2;
constexpr int k_exit_media_name_memory = 3;
constexpr int k_exit_txt_unopened = 4;
constexpr int k_exit_txt_list_memory = 5;
constexpr int k_exit_txt_name_memory = 6;
constexpr int k_exit_config_unopened = 7;
constexpr int k_exit_tintaudit_unopened = 8;
constexpr int k_exit_output_lost = 9;

// Text held while the uca/ai and tintaudit files are read (long lines, directories, candidate
// paths) is name memory, like the txt list's names.
constexpr int k_exit_late_name_memory = k_exit_txt_name_memory;

} // namespace refaudit

namespace refaudit {

using common::StageExits;

constexpr common::FailureTexts k_failure_texts{"File ", " could not be opened.\n",
                                               "Space could not be allocated for file list.\n",
                                               "Space could not be allocated for file name.\n"};

constexpr StageExits k_media_exits{k_exit_media_unopened, k_exit_media_list_memory,
                                   k_exit_media_name_memory};
constexpr StageExits k_txt_exits{k_exit_txt_unopened, k_exit_txt_list_memory,
                                 k_exit_txt_name_memory};
// The later stages build no list: their memory is name memory.
constexpr StageExits k_config_exits{k_exit_config_unopened, k_exit_late_name_memory,
                                    k_exit_late_name_memory};
constexpr StageExits k_saved_exits{k_exit_tintaudit_unopened, k_exit_late_name_memory,
                                   k_exit_late_name_memory};

} // namespace refaudit
