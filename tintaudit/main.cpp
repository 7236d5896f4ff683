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

} // namespace

int main(int argc, char** argv) {
  common::output_to_file(g_out, stdout, k_exit_output_lost);
  if (argc < 4) {
    print_usage(g_out, argc > 0 && argv[0] != nullptr ? argv[0] : "");
    common::end_run(g_out, k_exit_ok);
  }
  g_run.out = &g_out;
  common::run_file_stage(g_out, argv[1], k_pal_list_exits,
                         [](LineReader& reader) { return load_palette_list(reader, g_run); });
  common::run_file_stage(g_out, argv[2], k_dir1_exits,
                         [](LineReader& reader) { return check_dir1_settings(reader, g_run); });
  common::run_file_stage(g_out, argv[3], k_pals_exits,
                         [](LineReader& reader) { return check_image_palettes(reader, g_run); });
  report_unused_palettes(g_run);
  common::end_run(g_out, k_exit_ok);
}
