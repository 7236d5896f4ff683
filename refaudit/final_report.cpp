#include "refaudit/final_report.h"

#include "common/ascii.h"

namespace refaudit {
namespace {

void report_unused(RunState& run, const FileList& list) {
  findings::Finding finding;
  for (std::size_t offset = 0; offset < list.records.size;) {
    const common::Record entry = common::record_at(list.records, offset);
    offset = entry.next;
    if (*entry.flags & k_used) continue;
    ++run.efficiency_count;
    // Set for each entry, so that the kind is known where the line is written and its fixed
    // text is copied in place.
    finding.kind = findings::Kind::UnusedFile;
    finding.severity = findings::Severity::Efficiency;
    finding.path = entry.name;
    finding.origin = origin_of(list, entry);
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

// The finding that a line of the saved output, `text` at line `number`, stands for.
findings::Finding saved_line(std::string_view text, std::uint64_t number) {
  findings::Finding saved;
  saved.kind = findings::Kind::Replayed;
  saved.path = text;
  saved.origin = findings::origin_in(findings::Input::SavedOutput, number);
  saved.severity = findings::severity_of_line(text);
  return saved;
}

} // namespace

StageFailure replay_saved_messages(common::LineReader& reader, RunState& run) {
  std::uint64_t number = 0;
  const common::ReadStatus status = common::read_each_line(reader, [&](std::string_view line) {
    replay_saved_finding(run, saved_line(common::without_line_end(line), ++number));
    return true;
  });
  return common::failure_of_reading(status, StageFailure::None);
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
