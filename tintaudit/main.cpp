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
template <Stage stage, StageFailure (*load)(common::LineReader&, TintRun&)>
StageFailure from_file(void* context, TintRun& run) {
  return common::read_file(static_cast<const Arguments*>(context)->files[static_cast<int>(stage)],
                           [&](common::LineReader& reader) { return load(reader, run); });
}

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
  const AuditSources sources{&arguments, from_file<Stage::PalListing, load_palette_list>,
                             from_file<Stage::Dir1Settings, check_dir1_settings>,
                             from_file<Stage::ImagePalettes, check_image_palettes>};
  const AuditEnd end = run_palette_audit(run, sources);
  if (end.failure != StageFailure::None) {
    const int stage = static_cast<int>(end.stage);
    common::end_for_failure(out, arguments.files[stage], end.failure, k_stage_exits[stage],
                            k_failure_texts);
  }
  common::end_run(out, k_exit_ok);
}
