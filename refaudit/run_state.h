#pragma once
// The run-wide values of one refaudit run, which every stage updates, and what a stage hands
// back when it cannot go on.
#include "common/lookup_queue.h"
#include "common/memory.h"
#include "common/output.h"
#include "common/stage.h"
#include "findings/finding.h"
#include "refaudit/file_list.h"

#include <cstddef>
#include <string_view>

namespace refaudit {

using common::Output;
using common::StageFailure;
using common::TextBuffer;
using findings::Origin;

// The animal's internal name: the lower-cased start of the uca/ai file's base name.
struct InternalName {
  char text[9] = {};
  std::size_t length = 0;
};

inline std::string_view view_of(const InternalName& name) {
  return {name.text, name.length};
}

// The directories set in the AnimPath section, and the scratch texts of the uca/ai scan.
struct ConfigScratch {
  TextBuffer f_directory;
  TextBuffer m_directory;
  TextBuffer y_directory;
  TextBuffer token;
  TextBuffer candidate_path;
};

struct RunState;

// Takes the run's lookups that found nothing: warns of a missing file (reference_resolution.cpp).
struct MissedReferences final : common::MissedLookups {
  RunState* run = nullptr;
  void missed(const common::QueuedLookup& lookup) override;
};

struct RunState {
  Output* out = nullptr;
  bool compact = false;
  // Where the findings go; without one, each finding's report line goes to `out` unless the run
  // is compact.
  findings::Sink* sink = nullptr;
  InternalName internal_name;
  FileList ani_list;
  FileList wav_list;
  FileList txt_list{k_checksum_size};
  common::RecordIndex txt_by_checksum{common::KeyKind::Tag};
  ConfigScratch scan;
  // The references of the uca/ai file, looked up in batches and answered in order.
  common::LookupQueue lookups;
  MissedReferences missed_references;
  long long warning_count = 0;
  long long efficiency_count = 0;
};

// Hands `finding` to the run's sink, or writes its report line.
inline void report(RunState& run, const findings::Finding& finding) {
  if (run.sink != nullptr) return run.sink->take(finding);
  if (!run.compact || findings::shown_when_compact(finding))
    findings::write_report_line(*run.out, finding);
}

// Gives back all memory of the run; only tests, fuzzing and ztd-audit, which run the stages
// many times in one process, need it.
void release_run_state(RunState& run);

} // namespace refaudit
