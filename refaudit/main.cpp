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

// Prints why the stage reading `path` stopped and ends the run with that failure's code.
[[noreturn]] void end_for_failure(const char* path, StageFailure failure, const StageExits& exits) {
  if (failure == StageFailure::ReadFailed) {
    write_text(g_out, "File ");
    write_text(g_out, path);
    write_text(g_out, " could not be opened.\n");
    common::end_run(g_out, exits.unopened);
  }
  write_memory_message(g_out, failure);
  common::end_run(g_out,
                  failure == StageFailure::EntryMemory ? exits.entry_memory : exits.name_memory);
}

// Opens `path`, runs `stage` on it and closes it; a file that cannot be opened or read to its
// end, or memory that runs out, ends the run with the stage's code.
template <typename Stage> void run_stage(const char* path, const StageExits& exits, Stage stage) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) end_for_failure(path, StageFailure::ReadFailed, exits);
  LineReader reader = common::line_reader_for_file(file);
  const StageFailure failure = stage(reader);
  common::release_line_reader(reader);
  std::fclose(file);
  if (failure != StageFailure::None) end_for_failure(path, failure, exits);
}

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

  run_stage(arguments.media_listing, k_media_exits,
            [](LineReader& reader) { return load_media_listing(reader, g_run); });
  run_stage(arguments.txt_listing, k_txt_exits,
            [](LineReader& reader) { return load_txt_list(reader, g_run); });
  run_stage(arguments.config_file, k_config_exits,
            [](LineReader& reader) { return scan_config_file(reader, g_run); });
  run_stage(arguments.tintaudit_output, k_saved_exits,
            [](LineReader& reader) { return replay_saved_messages(reader, g_run); });
  report_unreferenced_entries(g_run);
  if (g_run.compact) print_summary_lines(g_run);
  common::end_run(g_out, k_exit_ok);
}
