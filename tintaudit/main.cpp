// tintaudit: compares the palette files of a ztd archive with the dir1 settings of its
// animation files and with the palette names that its image files mention.
#include "command_line.h"
#include "dir1_check.h"
#include "exit_codes.h"
#include "image_palettes.h"
#include "palette_list.h"
#include "unused_palettes.h"

#include <cstdio>

namespace {

using namespace tintaudit;
using common::LineReader;

Output g_out;
TintRun g_run;

// Prints why the stage reading `path` stopped and ends the run with that failure's code.
[[noreturn]] void end_for_failure(const char* path, StageFailure failure, int unopened_code) {
  if (failure == StageFailure::ReadFailed) {
    write_text(g_out, "File ");
    write_text(g_out, path);
    write_text(g_out, " could not be opened.\n");
    common::end_run(g_out, unopened_code);
  }
  write_memory_message(g_out, failure);
  common::end_run(g_out,
                  failure == StageFailure::EntryMemory ? k_exit_list_memory : k_exit_name_memory);
}

// Opens `path`, runs `stage` on it and closes it; a file that cannot be opened or read to its
// end, or memory that runs out, ends the run.
template <typename Stage> void run_stage(const char* path, int unopened_code, Stage stage) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) end_for_failure(path, StageFailure::ReadFailed, unopened_code);
  LineReader reader = common::line_reader_for_file(file);
  const StageFailure failure = stage(reader);
  common::release_line_reader(reader);
  std::fclose(file);
  if (failure != StageFailure::None) end_for_failure(path, failure, unopened_code);
}

} // namespace

int main(int argc, char** argv) {
  common::output_to_file(g_out, stdout, k_exit_output_lost);
  if (argc < 4) {
    print_usage(g_out, argc > 0 && argv[0] != nullptr ? argv[0] : "");
    common::end_run(g_out, k_exit_ok);
  }
  g_run.out = &g_out;
  run_stage(argv[1], k_exit_pal_list_unopened,
            [](LineReader& reader) { return load_palette_list(reader, g_run); });
  run_stage(argv[2], k_exit_dir1_unopened,
            [](LineReader& reader) { return check_dir1_settings(reader, g_run); });
  run_stage(argv[3], k_exit_pals_unopened,
            [](LineReader& reader) { return check_image_palettes(reader, g_run); });
  report_unused_palettes(g_run);
  common::end_run(g_out, k_exit_ok);
}
