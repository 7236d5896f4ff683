#pragma once
// The run sequence of a reference audit, as the program, its tests and ztd-audit run it: the
// media paths, the txt files, the uca/ai file and the saved palette audit, in that order, each
// handed over by its source, then the files that no reference named and, in compact mode, the
// totals.
#include "refaudit/run_state.h"

namespace refaudit {

enum class Stage { MediaListing, TxtListing, Config, SavedAudit };

// Where a run stopped, and why; a run that went through has no failure.
struct AuditEnd {
  Stage stage = Stage::SavedAudit;
  StageFailure failure = StageFailure::None;
};

// The stages' inputs. Each source hands its stage's records to the run (add_media_path,
// add_txt_file, replay_saved_finding; the config's lines to scan_config_file) and says what
// stopped it.
struct AuditSources {
  virtual StageFailure media(RunState& run) = 0;
  virtual StageFailure txt(RunState& run) = 0;
  virtual StageFailure config(RunState& run) = 0;
  virtual StageFailure saved(RunState& run) = 0;

protected:
  ~AuditSources() = default;
};

// Runs every stage on `run`, up to the first failure.
AuditEnd run_reference_audit(RunState& run, AuditSources& sources);

} // namespace refaudit
