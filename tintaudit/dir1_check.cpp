/*
 * Checks that each dir1 setting names a palette folder, by looking its value up in an index of the
 * group heads. Values are queued as they are read, and those not found come back through
 * MissedDir1Values as errors. The calls must go start_dir1_check, check_dir1_value for each
 * setting, finish_dir1_check; check_dir1_settings does all three for a text listing.
 */
#include "tintaudit/dir1_check.h"

#include "common/ascii.h"
#include "findings/grammar.h"

namespace tintaudit {
namespace {

std::size_t skip_blanks(std::string_view line, std::size_t i) {
  while (i < line.size() && common::is_blank(line[i])) ++i;
  return i;
}

// Marks the entries that keep `value` found, if it is; false when memory ran out.
bool mark_keepers(TintRun& run, std::string_view value) {
  common::TextBuffer& lower = run.dir1_value;
  common::assign_text(lower, value);
  if (lower.failed) return false;
  common::copy_lower_cased(lower.data, value);
  std::size_t keepers[2];
  if (!find_folder_keepers(run.folders, common::view_of(lower), keepers)) return true;
  // The flag is or-ed in, so the entry's other flags stay and marking it twice does no harm.
  for (const std::size_t offset : keepers) run.palettes.records.records[offset] |= k_keeps_dir1;
  return true;
}

} // namespace

void MissedDir1Values::missed(const common::QueuedLookup& lookup) {
  findings::Finding finding;
  finding.kind = findings::Kind::Dir1Missing;
  finding.severity = findings::Severity::Error;
  finding.path = lookup.key;
  finding.origin = lookup.origin;
  report(*run, finding);
}

// The view points into the line and lives no longer than it. In "dir10 = lion" the character after
// the key is 0, not '=', so the result is empty.
std::string_view find_dir1_value(std::string_view line) {
  std::size_t i = skip_blanks(line, 0);
  if (line.substr(i, 4) != "dir1") return {};
  i = skip_blanks(line, i + 4);
  if (i >= line.size() || line[i] != '=') return {};
  const std::size_t start = skip_blanks(line, i + 1);
  std::size_t end = start;
  while (end < line.size() && !findings::is_value_terminator(line[end])) ++end;
  return line.substr(start, end - start);
}

StageFailure start_dir1_check(TintRun& run) {
  const PaletteList& list = run.palettes;
  if (!index_folders(run.folders, list.records, k_group_head, list.head_count,
                     run.mark_dir1_keepers))
    return StageFailure::EntryMemory;
  // The run holds a pointer to itself from here on, so it must stay at its address until the stage
  // ends.
  run.missed_dir1_values.run = &run;
  run.lookups.misses = &run.missed_dir1_values;
  run.lookups.lower_case = true;
  return StageFailure::None;
}

// An empty value, which is also what a line without a setting gives, passes as no error.
StageFailure check_dir1_value(TintRun& run, std::string_view value, Origin origin) {
  if (value.empty()) return StageFailure::None;
  if (run.mark_dir1_keepers && !mark_keepers(run, value)) return StageFailure::NameMemory;
  return common::queue_lookup(run.lookups, run.folders, value, 0, origin)
             ? StageFailure::None
             : StageFailure::NameMemory;
}

void finish_dir1_check(TintRun& run) {
  // The queued values are searched in the folder index, so they must be answered before it is
  // released.
  common::answer_lookups(run.lookups);
  release_folder_index(run.folders);
}

StageFailure check_dir1_settings(common::LineReader& reader, TintRun& run) {
  StageFailure failure = start_dir1_check(run);
  if (failure != StageFailure::None) return failure;
  std::uint64_t number = 0;
  // Lines without a setting are counted too, so an origin holds the line's number, from 1.
  // Returning false stops the reading.
  const common::ReadStatus status = common::read_each_line(reader, [&](std::string_view line) {
    failure = check_dir1_value(run, find_dir1_value(line),
                               findings::origin_in(findings::Input::Dir1Listing, ++number));
    return failure == StageFailure::None;
  });
  // The settings read before a failure are reported as they would have been.
  finish_dir1_check(run);
  return common::failure_of_reading(status, failure);
}

} // namespace tintaudit
