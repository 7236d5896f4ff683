#pragma once
// The run sequence of a palette audit, as the program, its tests and ztd-audit run it: the
// palette paths, the dir1 values and the image palette names, in that order, each handed over
// by its source, then the closing lines.
#include "tintaudit/palette_list.h"

namespace tintaudit {

enum class Stage { PalListing, Dir1Settings, ImagePalettes };

// Where a run stopped, and why; a run that went through has no failure.
struct AuditEnd {
  Stage stage = Stage::ImagePalettes;
  StageFailure failure = StageFailure::None;
};

// The stages' inputs. Each source hands its stage's records to the run (add_palette,
// check_dir1_value between start_dir1_check and finish_dir1_check, check_palette_name between
// start_image_palettes and finish_image_palettes, or a reader to the text forms that do all of
// that) and says what stopped it.
struct AuditSources {
  virtual StageFailure palettes(TintRun& run) = 0;
  virtual StageFailure dir1(TintRun& run) = 0;
  virtual StageFailure pals(TintRun& run) = 0;

protected:
  ~AuditSources() = default;
};

// Runs every stage on `run`, up to the first failure.
AuditEnd run_palette_audit(TintRun& run, AuditSources& sources);

} // namespace tintaudit
