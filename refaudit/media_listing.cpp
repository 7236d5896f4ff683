#include "media_listing.h"

#include "ascii.h"
#include "exit_codes.h"

namespace {

constexpr std::size_t k_shortest_path = 15;
constexpr std::size_t k_internal_name_offset = 8; // after "animals/"

bool keeps_path(std::string_view path, const InternalName& name) {
  return path.size() >= k_shortest_path &&
         starts_with_ignoring_case(path.substr(k_internal_name_offset), view_of(name));
}

} // namespace

void load_media_listing(LineReader& reader, RunState& run) {
  std::string_view line;
  ReadStatus status;
  while ((status = read_line(reader, line)) == ReadStatus::Line) {
    const std::string_view path = up_to_line_end(line);
    if (!keeps_path(path, run.internal_name)) continue;
    FileList& list = to_lower_ascii(path.back()) == 'v' ? run.wav_list : run.ani_list;
    if (create_file_entry(list, path, nullptr) != Allocation::Done)
      end_for_memory(run, Allocation::NoEntry, k_exit_media_list_memory);
  }
  if (status == ReadStatus::OutOfMemory)
    end_for_memory(run, Allocation::NoName, k_exit_media_name_memory);
  if (!index_entries(run.ani_list.by_name, run.ani_list) ||
      !index_entries(run.wav_list.by_name, run.wav_list))
    end_for_memory(run, Allocation::NoEntry, k_exit_media_list_memory);
}
