#include "txt_list.h"

#include "ascii.h"

namespace refaudit {
namespace {

constexpr std::size_t k_size_digit_offset = 1;
constexpr std::size_t k_checksum_offset = 48;
constexpr std::size_t k_name_offset = 58;
constexpr std::size_t k_internal_name_offset = 66;
constexpr std::size_t k_shortest_line = 73;

bool takes_line(std::string_view line, std::string_view text, const InternalName& name) {
  return text.size() >= k_shortest_line && !common::is_ascii_letter(line[k_size_digit_offset]) &&
         common::is_ascii_letter(line[k_name_offset]) &&
         common::starts_with_ignoring_case(line.substr(k_internal_name_offset), view_of(name));
}

// Marks every entry whose checksum an earlier entry has, and reports them in listing order.
StageFailure report_duplicates(RunState& run) {
  if (!index_entries(run.txt_by_checksum, run.txt_list)) return StageFailure::EntryMemory;
  const FileList& list = run.txt_list;
  for (std::size_t offset = 0; offset < list.size;) {
    const FileEntry entry = entry_at(list, offset);
    offset = entry.next;
    if ((*entry.flags & k_repeat) == 0) continue;
    ++run.efficiency_count;
    findings::Finding finding;
    finding.kind = findings::Kind::Duplicate;
    finding.severity = findings::Severity::Efficiency;
    finding.path = entry.name;
    if (keeps_findings(run)) {
      const FileEntry first =
          entry_of(list, find_entry(run.txt_by_checksum, list, {entry.checksum, k_checksum_size}));
      finding.place = {findings::Input::TxtListing, line_of(entry)};
      finding.related = first.name;
      finding.related_place = {findings::Input::TxtListing, line_of(first)};
    }
    report(run, finding);
  }
  return StageFailure::None;
}

} // namespace

StageFailure load_txt_list(common::LineReader& reader, RunState& run) {
  run.txt_list.has_checksums = true;
  std::string_view line;
  std::size_t number = 0;
  common::ReadStatus status;
  while ((status = read_line(reader, line)) == common::ReadStatus::Line) {
    ++number;
    const std::string_view text = common::without_line_end(line);
    if (!takes_line(line, text, run.internal_name)) continue;
    if (create_file_entry(run.txt_list, text.substr(k_name_offset), text.data() + k_checksum_offset,
                          number) != Allocation::Done)
      return StageFailure::EntryMemory;
  }
  if (status == common::ReadStatus::OutOfMemory) return StageFailure::NameMemory;
  // Stage 2 prints nothing but the duplicates, so reporting them after the listing keeps the
  // order of a line-by-line run; after a failed read, those of the lines read before it.
  if (const StageFailure failure = report_duplicates(run); failure != StageFailure::None)
    return failure;
  if (status == common::ReadStatus::ReadFailed) return StageFailure::ReadFailed;
  if (!index_entries(run.txt_list.by_name, run.txt_list)) return StageFailure::EntryMemory;
  return StageFailure::None;
}

} // namespace refaudit
