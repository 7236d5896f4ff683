#include "txt_list.h"

#include "ascii.h"
#include "exit_codes.h"

namespace {

constexpr std::size_t k_size_digit_offset = 1;
constexpr std::size_t k_checksum_offset = 48;
constexpr std::size_t k_name_offset = 58;
constexpr std::size_t k_internal_name_offset = 66;
constexpr std::size_t k_shortest_line = 73;

bool takes_line(std::string_view line, std::string_view text, const InternalName& name) {
  return text.size() >= k_shortest_line && !is_ascii_letter(line[k_size_digit_offset]) &&
         is_ascii_letter(line[k_name_offset]) &&
         starts_with_ignoring_case(line.substr(k_internal_name_offset), view_of(name));
}

void end_for_txt_memory(RunState& run, Allocation failure) {
  end_for_memory(run, failure,
                 failure == Allocation::NoEntry ? k_exit_txt_list_memory : k_exit_txt_name_memory);
}

} // namespace

bool find_duplicates(RunState& run) {
  return index_entries(run.txt_by_checksum, run.txt_list);
}

void load_txt_list(LineReader& reader, RunState& run) {
  run.txt_list.has_checksums = true;
  std::string_view line;
  ReadStatus status;
  while ((status = read_line(reader, line)) == ReadStatus::Line) {
    const std::string_view text = without_line_end(line);
    if (!takes_line(line, text, run.internal_name)) continue;
    if (create_file_entry(run.txt_list, text.substr(k_name_offset),
                          text.data() + k_checksum_offset) != Allocation::Done)
      end_for_txt_memory(run, Allocation::NoEntry);
  }
  if (status == ReadStatus::OutOfMemory) end_for_txt_memory(run, Allocation::NoName);
  if (!find_duplicates(run)) end_for_txt_memory(run, Allocation::NoEntry);
  // Stage 2 prints nothing else, so reporting after the whole listing keeps the order.
  const FileList& list = run.txt_list;
  for (std::size_t offset = 0; offset < list.size;) {
    const FileEntry entry = entry_at(list, offset);
    offset = entry.next;
    if ((*entry.flags & k_repeat) == 0) continue;
    ++run.efficiency_count;
    if (run.compact) continue;
    write_text(*run.out, "* Efficiency: ");
    write_text(*run.out, entry.name);
    write_text(*run.out, " is duplicate of another.\n");
  }
}
