#pragma once
// Stage 1: the pal listing, one archive path per line (`unzip -Z1` filtered to .pal). A line is
// cut at its first carriage return or line feed, lower-cased, and kept with 15 characters or
// more. The kept paths form the palette list in listing order, cut into directory groups: runs
// of entries whose characters 8 to 15 (the terminating zero included) are the same.
#include "finding.h"
#include "line_reader.h"
#include "output.h"
#include "record_numbers.h"
#include "stage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tintaudit {

using common::Output;
using common::StageFailure;
using common::write_memory_message;

// One listed palette file, as read from its record in the list. A record is a flags byte, the
// name's length in base-128 digits (lowest first, the high bit set on all but the last), the
// lower-cased name, and the entry's line in the pal listing in 5 bytes, lowest first; records
// lie end to end in listing order. The line is read only for a finding.
struct PaletteEntry {
  char* flags; // k_used once a name of the pals file matched the entry; k_group_head
  std::string_view name;
  std::size_t next; // offset of the following record
};

constexpr char k_used = 1;
constexpr char k_group_head = 2;

// The first 8 bytes of a name that decide its directory group.
constexpr std::size_t k_group_key_offset = 8;

struct PaletteList {
  char* records = nullptr;
  std::size_t size = 0; // bytes of records
  std::size_t capacity = 0;
  std::size_t count = 0;
  std::uint64_t group_key = 0; // the key of the last group, while the list is built
  std::size_t head_count = 0;
  // The first entry of each name, by a hash that ignores letter case. A slot holds the record's
  // offset plus one in its low 40 bits and the top 24 bits of the name's hash above them, so
  // that a probe seldom reads a record that does not match; 0 is an empty slot.
  std::uint64_t* by_name = nullptr;
  std::size_t by_name_capacity = 0;
  std::size_t name_count = 0;
};

// The run-wide values of one tintaudit run.
struct TintRun {
  Output* out = nullptr;
  // Where the findings go; without one, each finding's report line goes to `out`.
  findings::Sink sink;
  PaletteList palettes;
  // The pals listing line of the first missing name written with backslashes, or 0.
  std::size_t backslash_line = 0;
};

// Whether a sink takes the findings; without one only report lines are written, and an entry's
// listing line, which only a sink reads, is not looked up.
inline bool keeps_findings(const TintRun& run) {
  return run.sink.take != nullptr;
}

// Hands `finding` to the run's sink.
[[gnu::always_inline]] inline void report(TintRun& run, const findings::Finding& finding) {
  if (run.sink.take != nullptr) return run.sink.take(run.sink.context, finding);
  findings::write_report_line(*run.out, finding);
}

// The record at `offset`, which must be the start of one.
PaletteEntry palette_at(const PaletteList& list, std::size_t offset);

// The entry's line in the pal listing, from 1.
inline std::size_t line_of(const PaletteEntry& entry) {
  return static_cast<std::size_t>(common::read_fixed_40(entry.name.data() + entry.name.size()));
}

StageFailure load_palette_list(common::LineReader& reader, TintRun& run);

// For each of `names`, the first entry whose name equals it when A to Z are folded, as the
// record's flags byte, or null. Looking names up together lets their memory reads overlap.
void find_palettes(const PaletteList& list, const std::string_view* names, std::size_t count,
                   char** flags);

// Gives back all memory of the run; only tests, fuzzing and ztd-audit, which run the stages
// many times in one process, need it.
void release_tint_run(TintRun& run);

} // namespace tintaudit
