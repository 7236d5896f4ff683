#include "final_report.h"

#include "ascii.h"

namespace refaudit {
namespace {

void report_unused(RunState& run, const FileList& list, findings::Input input) {
  for (std::size_t offset = 0; offset < list.size;) {
    const FileEntry entry = entry_at(list, offset);
    offset = entry.next;
    if (*entry.flags & k_used) continue;
    ++run.efficiency_count;
    findings::Finding finding;
    finding.kind = findings::Kind::UnusedFile;
    finding.severity = findings::Severity::Efficiency;
    finding.path = entry.name;
    finding.place = {input, keeps_findings(run) ? line_of(entry) : 0};
    report(run, finding);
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
  std::size_t number = 0;
  common::ReadStatus status;
  while ((status = read_line(reader, line)) == common::ReadStatus::Line) {
    ++number;
    const std::string_view text = common::without_line_end(line);
    findings::Finding finding;
    finding.kind = findings::Kind::Replayed;
    finding.path = text;
    finding.place = {findings::Input::SavedOutput, number};
    if (!text.empty() && text[0] == '*') {
      if (keeps_findings(run)) finding.severity = findings::severity_of_line(text);
      report(run, finding);
    } else if (text.find(name) != std::string_view::npos) {
      ++run.efficiency_count;
      finding.severity = findings::Severity::Efficiency;
      report(run, finding);
    }
  }
  if (status == common::ReadStatus::OutOfMemory) return StageFailure::NameMemory;
  if (status == common::ReadStatus::ReadFailed) return StageFailure::ReadFailed;
  return StageFailure::None;
}

void report_unreferenced_entries(RunState& run) {
  report_unused(run, run.wav_list, findings::Input::MediaListing);
  report_unused(run, run.txt_list, findings::Input::TxtListing);
}

void print_summary_lines(RunState& run) {
  print_summary(*run.out, run.warning_count, "Warning", "Warnings");
  print_summary(*run.out, run.efficiency_count, "Efficiency message", "Efficiency messages");
}

} // namespace refaudit
