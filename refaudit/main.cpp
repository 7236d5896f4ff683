// refaudit: compares the ani, wav and txt files of a ztd archive with the files that the
// animal's uca or ai file names, and shows again what a saved tintaudit run found.
#include "common/terminal.h"
#include "refaudit/config_scan.h"
#include "refaudit/final_report.h"
#include "refaudit/media_listing.h"
#include "refaudit/refaudit_command_line.h"
#include "refaudit/refaudit_exit_codes.h"
#include "refaudit/reference_audit.h"
#include "refaudit/txt_list.h"

#include <cstdio>

namespace {

using namespace refaudit;

struct StageFile {
  const char* Arguments::*path;
  common::StageExits exits;
};

// By Stage.
constexpr StageFile k_stage_files[] = {{&Arguments::media_listing, k_media_exits},
                                       {&Arguments::txt_listing, k_txt_exits},
                                       {&Arguments::config_file, k_config_exits},
                                       {&Arguments::tintaudit_output, k_saved_exits}};

// Each stage reads the file that its argument names, opened just before the stage.
struct FileSources final : AuditSources {
  explicit FileSources(const Arguments& arguments) : arguments(arguments) {}
  StageFailure media(RunState& run) override {
    return read_stage(Stage::MediaListing, load_media_listing, run);
  }
  StageFailure txt(RunState& run) override {
    return read_stage(Stage::TxtListing, load_txt_list, run);
  }
  StageFailure config(RunState& run) override {
    return read_stage(Stage::Config, load_config_file, run);
  }
  StageFailure saved(RunState& run) override {
    return read_stage(Stage::SavedAudit, replay_saved_messages, run);
  }

  StageFailure read_stage(Stage stage, StageFailure (*load)(common::LineReader&, RunState&),
                          RunState& run) {
    return common::read_file(arguments.*k_stage_files[static_cast<int>(stage)].path,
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
  const Arguments arguments = read_command_line(argc, argv);
  if (arguments.usage) {
    print_usage(out, argc > 0 && argv[0] != nullptr ? argv[0] : "");
    common::end_run(out, k_exit_ok);
  }
  RunState run;
  run.out = &out;
  run.compact = arguments.compact;
  run.internal_name = derive_internal_name(arguments.config_file);

  FileSources sources(arguments);
  const AuditEnd end = run_reference_audit(run, sources);
  if (end.failure != StageFailure::None) {
    const StageFile& stage = k_stage_files[static_cast<int>(end.stage)];
    common::end_for_failure(out, arguments.*stage.path, end.failure, stage.exits, k_failure_texts);
  }
  common::end_run(out, k_exit_ok);
}
