// tintaudit: compares the palette files of a ztd archive with the dir1 settings of its
// animation files and with the palette names that its image files mention.
#include "common/terminal.h"
#include "tintaudit/dir1_check.h"
#include "tintaudit/image_palettes.h"
#include "tintaudit/palette_audit.h"
#include "tintaudit/palette_list.h"
#include "tintaudit/tintaudit_command_line.h"
#include "tintaudit/tintaudit_exit_codes.h"

#include <cstdio>

namespace {

using namespace tintaudit;

// The three file arguments, by Stage.
struct Arguments {
  const char* files[3];
};

constexpr common::StageExits k_stage_exits[] = {k_pal_list_exits, k_dir1_exits, k_pals_exits};

// Each stage reads the file that its argument names, opened just before the stage.
struct FileSources final : AuditSources {
  explicit FileSources(const Arguments& arguments) : arguments(arguments) {}
  StageFailure palettes(TintRun& run) override {
    return read_stage(Stage::PalListing, load_palette_list, run);
  }
  StageFailure dir1(TintRun& run) override {
    return read_stage(Stage::Dir1Settings, check_dir1_settings, run);
  }
  StageFailure pals(TintRun& run) override {
    return read_stage(Stage::ImagePalettes, check_image_palettes, run);
  }

  StageFailure read_stage(Stage stage, StageFailure (*load)(common::LineReader&, TintRun&),
                          TintRun& run) {
    return common::read_file(arguments.files[static_cast<int>(stage)],
                             [&](common::LineReader& reader) { return load(reader, run); });
  }

  const Arguments& arguments;
};

} // namespace

int main(int argc, char** argv) {
  // A console window that opened for this run alone stays until Enter, however the run ends.
  common::pause_at_exit_when_alone();
  Output out;
  common::output_to_file(out, stdout, k_exit_output_lost);
  if (argc < 4) {
    print_usage(out, argc > 0 && argv[0] != nullptr ? argv[0] : "");
    common::end_run(out, k_exit_ok);
  }
  Arguments arguments{{argv[1], argv[2], argv[3]}};
  TintRun run;
  run.out = &out;
  FileSources sources(arguments);
  const AuditEnd end = run_palette_audit(run, sources);
  if (end.failure != StageFailure::None) {
    const int stage = static_cast<int>(end.stage);
    common::end_for_failure(out, arguments.files[stage], end.failure, k_stage_exits[stage],
                            k_failure_texts);
  }
  common::end_run(out, k_exit_ok);
}
