/*
 * Collects the archive's text files that belong to the animal and finds those with equal
 * checksums. load_txt_list cuts the name and checksum out of each row at fixed columns, and
 * add_txt_file filters and stores them. finish_txt_list takes the result of that read and builds
 * the indexes; repeats are reported there, through DuplicateReport, and not while rows come in.
 */
#include "refaudit/txt_list.h"

#include "common/ascii.h"
#include "findings/grammar.h"

namespace refaudit {
namespace {

constexpr std::size_t k_size_digit_offset = 1;
constexpr std::size_t k_checksum_offset = 48;
constexpr std::size_t k_name_offset = 58;
constexpr std::size_t k_shortest_name = 15;

bool keeps_name(std::string_view name, const InternalName& internal_name) {
  // The length test comes first, since it keeps both name[0] and the substr within the name. The
  // name is only a prefix test: "animals/lionking/x.txt" passes for "lion".
  return name.size() >= k_shortest_name && common::is_ascii_letter(name[0]) &&
         common::starts_with_ignoring_case(name.substr(findings::k_animal_folder_offset),
                                           view_of(internal_name));
}

// Reports each entry whose checksum an earlier entry has, with that earlier entry.
struct DuplicateReport final : common::RepeatedKeys {
  RunState* run = nullptr;
  void repeated(const common::Record& entry, const common::Record& first) override {
    // Counted here, so that a compact run which prints no line still has the count.
    ++run->efficiency_count;
    findings::Finding finding;
    finding.kind = findings::Kind::Duplicate;
    finding.severity = findings::Severity::Efficiency;
    finding.path = entry.name;
    finding.origin = origin_of(run->txt_list, entry);
    finding.related = first.name;
    finding.related_origin = origin_of(run->txt_list, first);
    report(*run, finding);
  }
};

} // namespace

StageFailure add_txt_file(RunState& run, std::string_view name, const char* checksum,
                          Origin origin) {
  // A name that is filtered out is no failure, and it takes no part in the search for duplicates.
  if (!keeps_name(name, run.internal_name)) return StageFailure::None;
  return add_file(run.txt_list, name, checksum, origin) ? StageFailure::None
                                                        : StageFailure::EntryMemory;
}

StageFailure finish_txt_list(RunState& run, StageFailure read) {
  // A failed read still leaves whole rows in the list, so their duplicates are reported; any other
  // failure ends the stage at once.
  if (read != StageFailure::None && read != StageFailure::ReadFailed) return read;
  FileList& list = run.txt_list;
  // The index is built in listing order, so that each repeat is reported as it is found, with
  // the first entry of its checksum, which the probe has just read.
  DuplicateReport duplicates;
  duplicates.run = &run;
  if (!common::index_records(run.txt_by_checksum, list.records, k_repeat, &duplicates))
    return StageFailure::EntryMemory;
  // Past this point the read was complete. After a failed one the run ends, so the index by name
  // is not built.
  if (read != StageFailure::None) return read;
  return common::index_records(list.by_name, list.records) ? StageFailure::None
                                                           : StageFailure::EntryMemory;
}

StageFailure load_txt_list(common::LineReader& reader, RunState& run) {
  std::uint64_t number = 0;
  StageFailure failure = StageFailure::None;
  const common::ReadStatus status = common::read_each_line(reader, [&](std::string_view line) {
    // Counts skipped lines too, so that an origin gives the line's place in the listing itself.
    ++number;
    const std::string_view text = common::without_line_end(line);
    // A text of exactly 58 characters has an empty name. The length test also keeps offset 1 and
    // the checksum at 48 to 55 within the text.
    if (text.size() <= k_name_offset || common::is_ascii_letter(text[k_size_digit_offset]))
      return true;
    const Origin origin = findings::origin_in(findings::Input::TxtListing, number);
    failure =
        add_txt_file(run, text.substr(k_name_offset), text.data() + k_checksum_offset, origin);
    // Returning false ends the reading at the first row that could not be stored.
    return failure == StageFailure::None;
  });
  return common::failure_of_reading(status, failure);
}

} // namespace refaudit
