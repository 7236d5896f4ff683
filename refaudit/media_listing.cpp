#include "media_listing.h"

#include "ascii.h"

namespace refaudit {
namespace {

constexpr std::size_t k_shortest_path = 15;
constexpr std::size_t k_internal_name_offset = 8; // after "animals/"

bool keeps_path(std::string_view path, const InternalName& name) {
  return path.size() >= k_shortest_path &&
         common::starts_with_ignoring_case(path.substr(k_internal_name_offset), view_of(name));
}

} // namespace

StageFailure load_media_listing(common::LineReader& reader, RunState& run) {
  std::string_view line;
  std::size_t number = 0;
  common::ReadStatus status;
  while ((status = read_line(reader, line)) == common::ReadStatus::Line) {
    ++number;
    const std::string_view path = common::up_to_line_end(line);
    if (!keeps_path(path, run.internal_name)) continue;
    FileList& list = common::to_lower_ascii(path.back()) == 'v' ? run.wav_list : run.ani_list;
    if (create_file_entry(list, path, nullptr, number) != Allocation::Done)
      return StageFailure::EntryMemory;
  }
  if (status == common::ReadStatus::OutOfMemory) return StageFailure::NameMemory;
  if (status == common::ReadStatus::ReadFailed) return StageFailure::ReadFailed;
  if (!index_entries(run.ani_list.by_name, run.ani_list) ||
      !index_entries(run.wav_list.by_name, run.wav_list))
    return StageFailure::EntryMemory;
  return StageFailure::None;
}

} // namespace refaudit
