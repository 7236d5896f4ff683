// tintaudit: compares the palette files of a ztd archive with the dir1 settings of its
// animation files and with the palette names that its image files mention.
#include "command_line.h"
#include "dir1_check.h"
#include "exit_codes.h"
#include "image_palettes.h"
#include "palette_list.h"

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
  if (argc < 4) {
    print_usage(out, argc > 0 && argv[0] != nullptr ? argv[0] : "");
    end_run(out, k_exit_ok);
  }

  static TintRun run;
  run.out = &out;
  char backslash_flag = 'N';
  read_input(out, argv[1], k_exit_pal_list_unopened,
             [](LineReader& reader) { load_palette_list(reader, run); });
  read_input(out, argv[2], k_exit_dir1_unopened,
             [](LineReader& reader) { check_dir1_settings(reader, run); });
  read_input(out, argv[3], k_exit_pals_unopened,
             [&](LineReader& reader) { backslash_flag = check_image_palettes(reader, run); });
  report_unused_palettes(run, backslash_flag);
  end_run(out, k_exit_ok);
}
