#include "final_report.h"

#include "ascii.h"

namespace refaudit {
namespace {

void report_unused(RunState& run, const FileList& list) {
  for (std::size_t offset = 0; offset < list.size;) {
    const FileEntry entry = entry_at(list, offset);
    offset = entry.next;
    if (*entry.flags & k_used) continue;
    ++run.efficiency_count;
    if (run.compact) continue;
    write_text(*run.out, "* Efficiency: ");
    write_text(*run.out, entry.name);
    write_text(*run.out, " not in uca, so not needed.\n");
  }
}

void print_summary(Output& out, long long count, std::string_view one, std::string_view many) {
  if (count == 0) return;
  write_text(out, "NOTE: There ");
  if (count == 1) {
    write_text(out, "was 1 ");
    write_text(out, one);
  } else {
    write_text(out, "were ");
    write_number(out, count);
    write_text(out, " ");
    write_text(out, many);
  }
  write_text(out, " for the ztd.\n");
}

} // namespace

StageFailure replay_saved_messages(common::LineReader& reader, RunState& run) {
  const std::string_view name = view_of(run.internal_name);
  std::string_view line;
  common::ReadStatus status;
  while ((status = read_line(reader, line)) == common::ReadStatus::Line) {
    const std::string_view text = common::without_line_end(line);
    if (!text.empty() && text[0] == '*') {
      write_text(*run.out, text);
      write_text(*run.out, "\n");
    } else if (text.find(name) != std::string_view::npos) {
      ++run.efficiency_count;
      if (run.compact) continue;
      write_text(*run.out, "* Efficiency: ");
      write_text(*run.out, text);
      write_text(*run.out, " not used, so not needed.\n");
    }
  }
  if (status == common::ReadStatus::OutOfMemory) return StageFailure::NameMemory;
  if (status == common::ReadStatus::ReadFailed) return StageFailure::ReadFailed;
  return StageFailure::None;
}

void report_unreferenced_entries(RunState& run) {
  report_unused(run, run.wav_list);
  report_unused(run, run.txt_list);
}

void print_summary_lines(RunState& run) {
  print_summary(*run.out, run.warning_count, "Warning", "Warnings");
  print_summary(*run.out, run.efficiency_count, "Efficiency message", "Efficiency messages");
}

} // namespace refaudit
