// refaudit: compares the ani, wav and txt files of a ztd archive with the files that the
// animal's uca or ai file names, and shows again what a saved tintaudit run found.
#include "command_line.h"
#include "config_scan.h"
#include "exit_codes.h"
#include "final_report.h"
#include "media_listing.h"
#include "txt_list.h"

#include <cstdio>

namespace {

using namespace refaudit;
using common::LineReader;

Output g_out;
RunState g_run;

} // namespace

int main(int argc, char** argv) {
  common::output_to_file(g_out, stdout, k_exit_output_lost);
  const Arguments arguments = read_command_line(argc, argv);
  if (arguments.usage) {
    print_usage(g_out, argc > 0 && argv[0] != nullptr ? argv[0] : "");
    common::end_run(g_out, k_exit_ok);
  }
  g_run.out = &g_out;
  g_run.compact = arguments.compact;
  g_run.internal_name = derive_internal_name(arguments.config_file);

  common::run_file_stage(g_out, arguments.media_listing, k_media_exits,
                         [](LineReader& reader) { return load_media_listing(reader, g_run); });
  common::run_file_stage(g_out, arguments.txt_listing, k_txt_exits,
                         [](LineReader& reader) { return load_txt_list(reader, g_run); });
  common::run_file_stage(g_out, arguments.config_file, k_config_exits,
                         [](LineReader& reader) { return scan_config_file(reader, g_run); });
  common::run_file_stage(g_out, arguments.tintaudit_output, k_saved_exits,
                         [](LineReader& reader) { return replay_saved_messages(reader, g_run); });
  report_unreferenced_entries(g_run);
  if (g_run.compact) print_summary_lines(g_run);
  common::end_run(g_out, k_exit_ok);
}
