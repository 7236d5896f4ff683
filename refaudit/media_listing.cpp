/*
 * Sorts the archive's media paths into the wav and ani lists, dropping those outside the animal's
 * folder prefix. Lines go through add_media_path one by one, and finish_media_lists must follow
 * the last path, because it builds the name indexes.
 */
#include "refaudit/media_listing.h"

#include "common/ascii.h"
#include "findings/grammar.h"

namespace refaudit {
namespace {

constexpr std::size_t k_shortest_path = 15;

// The length test comes first: it keeps substr within the path and lets add_media_path call back()
// on a non-empty one.
bool keeps_path(std::string_view path, const InternalName& name) {
  return path.size() >= k_shortest_path &&
         common::starts_with_ignoring_case(path.substr(findings::k_animal_folder_offset),
                                           view_of(name));
}

} // namespace

StageFailure add_media_path(RunState& run, std::string_view path, Origin origin) {
  if (!keeps_path(path, run.internal_name)) return StageFailure::None;
  FileList& list = common::to_lower_ascii(path.back()) == 'v' ? run.wav_list : run.ani_list;
  return add_file(list, path, nullptr, origin) ? StageFailure::None : StageFailure::EntryMemory;
}

StageFailure finish_media_lists(RunState& run) {
  if (!common::index_records(run.ani_list.by_name, run.ani_list.records) ||
      !common::index_records(run.wav_list.by_name, run.wav_list.records))
    return StageFailure::EntryMemory;
  return StageFailure::None;
}

StageFailure load_media_listing(common::LineReader& reader, RunState& run) {
  std::uint64_t number = 0;
  StageFailure failure = StageFailure::None;
  const common::ReadStatus status = common::read_each_line(reader, [&](std::string_view line) {
    // Counted before filtering, so origins match the listing's own line numbers.
    const Origin origin = findings::origin_in(findings::Input::MediaListing, ++number);
    failure = add_media_path(run, common::up_to_line_end(line), origin);
    // Returning false stops the reading at the first failure.
    return failure == StageFailure::None;
  });
  return common::failure_of_reading(status, failure);
}

} // namespace refaudit
