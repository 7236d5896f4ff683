/*
 * Queues each name that passes the ending filter as a lookup among the run's palettes; a name that
 * finds none comes back through MissedPalettes. Answers can come later than the call that queued
 * the name, so start_image_palettes must run before the first name and finish_image_palettes after
 * the last.
 */
#include "tintaudit/image_palettes.h"

#include "common/ascii.h"

namespace tintaudit {
namespace {

// One character plus the four of the ending: "a.pal" passes, ".pal" does not. The check also keeps
// size() - 4 from wrapping below zero.
constexpr std::size_t k_shortest_name = 5;

bool is_palette_name(std::string_view name) {
  if (name.size() < k_shortest_name) return false;
  const std::string_view ending = name.substr(name.size() - 4);
  return ending == ".pal" || ending == ".PAL" || ending == ".Pal";
}

} // namespace

void MissedPalettes::missed(const common::QueuedLookup& lookup) {
  if (lookup.key.find('\\') != std::string_view::npos) {
    // Only the first such name is kept; later ones leave its origin and text alone.
    if (!run->backslash) {
      run->backslash_origin = lookup.origin;
      common::assign_text(run->backslash_name, lookup.key);
    }
    run->backslash = true;
  } else {
    findings::Finding finding;
    finding.kind = findings::Kind::PaletteMissing;
    finding.severity = findings::Severity::Error;
    finding.path = lookup.key;
    finding.origin = lookup.origin;
    report(*run, finding);
  }
}

void start_image_palettes(TintRun& run) {
  run.missed_palettes.run = &run;
  run.lookups.misses = &run.missed_palettes;
  run.lookups.lower_case = false;
}

StageFailure check_palette_name(TintRun& run, std::string_view name, Origin origin) {
  if (!is_palette_name(name)) return StageFailure::None;
  return common::queue_lookup(run.lookups, run.palettes, name, 0, origin)
             ? StageFailure::None
             : StageFailure::NameMemory;
}

void finish_image_palettes(TintRun& run) {
  common::answer_lookups(run.lookups);
}

StageFailure check_image_palettes(common::LineReader& reader, TintRun& run) {
  start_image_palettes(run);
  StageFailure failure = StageFailure::None;
  std::uint64_t number = 0;
  const common::ReadStatus status = common::read_each_line(reader, [&](std::string_view line) {
    // Passed-over lines count too, so an origin gives the line's place in the listing, from 1.
    failure = check_palette_name(run, common::without_line_end(line),
                                 findings::origin_in(findings::Input::PalsListing, ++number));
    return failure == StageFailure::None;
  });
  // Runs after a failed read as well, so names queued before it still get their answers.
  finish_image_palettes(run);
  return common::failure_of_reading(status, failure);
}

} // namespace tintaudit
