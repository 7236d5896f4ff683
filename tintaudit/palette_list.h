#pragma once
// Stage 1: the archive's palette files. A path is kept lower-cased with 15 characters or more.
// The kept paths form the palette list in listing order, cut into directory groups: runs of
// entries whose characters 8 to 15 (the terminating zero included) are the same. The text form
// is the pal listing, one archive path per line (`unzip -Z1` filtered to .pal): a line is cut
// at its first carriage return or line feed.
#include "common/line_reader.h"
#include "common/lookup_queue.h"
#include "common/memory.h"
#include "common/output.h"
#include "common/record_list.h"
#include "common/stage.h"
#include "findings/finding.h"
#include "tintaudit/folder_index.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tintaudit {

using common::Output;
using common::StageFailure;
using findings::Origin;

constexpr char k_used = 1;       // a name of the pals file matched the entry
constexpr char k_group_head = 2; // the entry heads its directory group
// The entry keeps a dir1 setting found, when the run marks them: the group head that the value
// matched, or the entry before that head, which keeps the head a head whatever else goes.
constexpr char k_keeps_dir1 = 4;

// The palette list: each record keeps the line of its origin; the index finds the first entry
// of a name with A to Z folded. All entries come from one input.
struct PaletteList final : common::LookupIndex {
  common::RecordList records;
  common::RecordIndex by_name{common::KeyKind::FoldedName};
  std::uint32_t input = 0;     // the input that every entry's origin is in
  std::uint64_t group_key = 0; // the key of the last group, while the list is built
  std::size_t head_count = 0;
  // A batch lookup of names in the name index, for a lookup queue: each entry found is used.
  void find(const std::string_view* names, std::size_t count, bool* found) override;
};

inline Origin origin_of(const PaletteList& list, const common::Record& entry) {
  return {list.input, common::number_of(entry)};
}

struct TintRun;

// Take the run's lookups that found nothing: a dir1 value that no palette folder begins with
// (dir1_check.cpp), a palette name that the list lacks (image_palettes.cpp).
struct MissedDir1Values final : common::MissedLookups {
  TintRun* run = nullptr;
  void missed(const common::QueuedLookup& lookup) override;
};
struct MissedPalettes final : common::MissedLookups {
  TintRun* run = nullptr;
  void missed(const common::QueuedLookup& lookup) override;
};

// The run-wide values of one tintaudit run.
struct TintRun {
  Output* out = nullptr;
  // Where the findings go; without one, each finding's report line goes to `out`.
  findings::Sink* sink = nullptr;
  PaletteList palettes;
  FolderIndex folders; // while the dir1 settings are checked
  // Whether the dir1 check marks the entries that keep each setting found (k_keeps_dir1), for a
  // caller that must know which palettes the settings need; the value is lower-cased here.
  bool mark_dir1_keepers = false;
  common::TextBuffer dir1_value;
  // The lookups of the dir1 values and the palette names, made in batches, answered in order.
  common::LookupQueue lookups;
  MissedDir1Values missed_dir1_values;
  MissedPalettes missed_palettes;
  // The first missing name written with backslashes, and that name (empty when memory ran out
  // for it: the report's line does not show it).
  bool backslash = false;
  Origin backslash_origin;
  common::TextBuffer backslash_name;
};

// Hands `finding` to the run's sink, or writes its report line.
inline void report(TintRun& run, const findings::Finding& finding) {
  if (run.sink != nullptr) return run.sink->take(finding);
  findings::write_report_line(*run.out, finding);
}

// Takes one palette path of the archive from `origin`.
StageFailure add_palette(TintRun& run, std::string_view path, Origin origin);
// Ends the stage: indexes the names.
StageFailure finish_palette_list(TintRun& run);

// Reads the pal listing into add_palette, one record per line.
StageFailure load_palette_list(common::LineReader& reader, TintRun& run);

// Gives back all memory of the run; only tests, fuzzing and ztd-audit, which run the stages
// many times in one process, need it.
void release_tint_run(TintRun& run);

} // namespace tintaudit
