#include "image_palettes.h"

#include "ascii.h"

namespace tintaudit {
namespace {

constexpr std::size_t k_shortest_name = 5;
constexpr std::size_t k_batch = 64;

// The line without at most two trailing line-end characters, when it is a palette name.
bool is_palette_name(std::string_view line, std::string_view& name) {
  if (line.size() < k_shortest_name) return false;
  for (int i = 0; i < 2 && common::is_line_end(line.back()); ++i) line.remove_suffix(1);
  if (line.size() < k_shortest_name) return false;
  const std::string_view ending = line.substr(line.size() - 4);
  name = line;
  return ending == ".pal" || ending == ".PAL" || ending == ".Pal";
}

} // namespace

StageFailure check_image_palettes(common::LineReader& reader, TintRun& run) {
  std::string_view lines[k_batch];
  std::string_view names[k_batch];
  std::size_t numbers[k_batch];
  char* found[k_batch];
  std::size_t read = 0;
  common::ReadStatus status;
  while (std::size_t count = read_lines(reader, lines, k_batch, status)) {
    std::size_t named = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (is_palette_name(lines[i], names[named])) numbers[named++] = read + i + 1;
    read += count;
    find_palettes(run.palettes, names, named, found);
    for (std::size_t i = 0; i < named; ++i) {
      if (found[i] != nullptr) {
        *found[i] |= k_used;
      } else if (names[i].find('\\') != std::string_view::npos) {
        if (run.backslash_line == 0) run.backslash_line = numbers[i];
      } else {
        findings::Finding finding;
        finding.kind = findings::Kind::PaletteMissing;
        finding.severity = findings::Severity::Error;
        finding.path = names[i];
        finding.place = {findings::Input::PalsListing, numbers[i]};
        report(run, finding);
      }
    }
  }
  if (status == common::ReadStatus::OutOfMemory) return StageFailure::NameMemory;
  if (status == common::ReadStatus::ReadFailed) return StageFailure::ReadFailed;
  return StageFailure::None;
}

} // namespace tintaudit
