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

[[noreturn]] void end_for_unopened_file(Output& out, const char* path, int code) {
  write_text(out, "File ");
  write_text(out, path);
  write_text(out, " could not be opened.\n");
  end_run(out, code);
}

// Opens `path`, hands it to `stage` and closes it; a file that cannot be opened or read to its
// end ends the run with `unopened_code`.
template <typename Stage>
void read_input(Output& out, const char* path, int unopened_code, Stage stage) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) end_for_unopened_file(out, path, unopened_code);
  LineReader reader = line_reader_for_file(file);
  stage(reader);
  const bool failed = reader.failed;
  release_line_reader(reader);
  std::fclose(file);
  if (failed) end_for_unopened_file(out, path, unopened_code);
}

} // namespace

int main(int argc, char** argv) {
  static Output out;
  output_to_file(out, stdout);
  const Arguments arguments = choose_mode(argc, argv);
  if (arguments.usage) {
    print_usage(out, argc > 0 && argv[0] != nullptr ? argv[0] : "");
    end_run(out, k_exit_ok);
  }

  static RunState run;
  run.out = &out;
  run.compact = arguments.compact;
  run.internal_name = derive_internal_name(arguments.config_file);

  read_input(out, arguments.media_listing, k_exit_media_unopened,
             [](LineReader& reader) { load_media_listing(reader, run); });
  read_input(out, arguments.txt_listing, k_exit_txt_unopened,
             [](LineReader& reader) { load_txt_list(reader, run); });
  read_input(out, arguments.config_file, k_exit_config_unopened,
             [](LineReader& reader) { scan_config_file(reader, run); });
  read_input(out, arguments.tintaudit_output, k_exit_tintaudit_unopened,
             [](LineReader& reader) { replay_saved_messages(reader, run); });
  report_unreferenced_entries(run);
  if (run.compact) print_summary_lines(run);
  end_run(out, k_exit_ok);
}
