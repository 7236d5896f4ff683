#include "tintaudit/palette_list.h"

#include "common/ascii.h"
#include "common/hash.h"
#include "findings/grammar.h"

#include <algorithm>
#include <cstring>

namespace tintaudit {
namespace {

constexpr std::size_t k_shortest_path = 15;

// Eight bytes of `name` from `offset` on, zeros past its end, for comparing keys.
std::uint64_t key_bytes(std::string_view name, std::size_t offset) {
  // Eight bytes in one load, as most paths have them; a copy of fewer would be a call.
  if (offset < name.size() && name.size() - offset >= 8)
    return common::load_word(name.data() + offset);
  std::uint64_t key = 0;
  if (offset < name.size())
    std::memcpy(&key, name.data() + offset, std::min<std::size_t>(8, name.size() - offset));
  return key;
}

} // namespace

void PaletteList::find(const std::string_view* names, std::size_t count, bool* found) {
  common::mark_records(by_name, records, names, count, k_used, found);
}

StageFailure add_palette(TintRun& run, std::string_view path, Origin origin) {
  // A path of 14 characters, such as "animals/a/.pal", is skipped without a failure.
  if (path.size() < k_shortest_path) return StageFailure::None;
  PaletteList& list = run.palettes;
  list.input = origin.input;
  // The key of a lower-cased path is that of the path with A to Z folded.
  const std::uint64_t key =
      common::lower_cased_word(key_bytes(path, findings::k_animal_folder_offset));
  // Only the previous path's key is compared, so a key that returns later starts another group.
  // The key spans eight bytes: "lion/lio" and "lion/man" differ, which gives lion.pal and mane.pal
  // in one folder a head each.
  const bool new_group = list.head_count == 0 || list.group_key != key;
  if (!common::append_record(list.records, path, nullptr, origin.line,
                             new_group ? k_group_head : 0))
    return StageFailure::EntryMemory;
  list.group_key = key;
  // Counted only after the append succeeded, so the count equals the number of flagged records;
  // index_folders sizes its array by such a count.
  list.head_count += new_group;
  return StageFailure::None;
}

StageFailure finish_palette_list(TintRun& run) {
  return common::index_records(run.palettes.by_name, run.palettes.records)
             ? StageFailure::None
             : StageFailure::EntryMemory;
}

StageFailure load_palette_list(common::LineReader& reader, TintRun& run) {
  std::uint64_t number = 0;
  StageFailure failure = StageFailure::None;
  const common::ReadStatus status = common::read_each_line(reader, [&](std::string_view line) {
    const Origin origin = findings::origin_in(findings::Input::PalListing, ++number);
    failure = add_palette(run, common::up_to_line_end(line), origin);
    return failure == StageFailure::None;
  });
  return common::failure_of_reading(status, failure);
}

void release_tint_run(TintRun& run) {
  common::release_index(run.palettes.by_name);
  common::release_records(run.palettes.records);
  release_folder_index(run.folders);
  common::release_lookup_queue(run.lookups);
  common::release_text(run.backslash_name);
  common::release_text(run.dir1_value);
  run = TintRun{};
}

} // namespace tintaudit
