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
#include <cstdint>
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

// The sections of the uca/ai file that its headers set.
enum class SectionKind {
  None,
  Animations,
  FAnimations,
  MAnimations,
  YAnimations,
  AnimPath,
  Sounds
};

// The values that the scan keeps, as written, of the key lines below a header in another case.
constexpr std::size_t k_passed_over_kept = 3;

// The first header of the uca/ai file that names a known section but for the case of its
// letters. The scan reads no known section below it, so it passes over the values of the key
// lines up to the next header (the general-info line aside): it counts them and keeps the first.
struct HeaderInOtherCase {
  std::uint64_t line = 0;               // 0 while there is none
  SectionKind kind = SectionKind::None; // the section it would name
  TextBuffer written;                   // after its '[', as long as the known header: "sounds]"
  std::size_t values = 0;
  TextBuffer first_values[k_passed_over_kept];
};

// The directories set in the AnimPath section, and the scratch texts of the uca/ai scan.
struct ConfigScratch {
  TextBuffer f_directory;
  TextBuffer m_directory;
  TextBuffer y_directory;
  TextBuffer token;
  TextBuffer candidate_path;
  bool below_other_case = false; // between the header of `other_case` and the next header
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
  // Whether the scan records the first header in another case, for a caller that tells what the
  // audit passes over below it (ztd-audit's hints); refaudit's own runs record nothing.
  bool record_other_case = false;
  HeaderInOtherCase other_case;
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
