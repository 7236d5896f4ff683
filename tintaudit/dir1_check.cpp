#include "dir1_check.h"

#include "ascii.h"
#include "folder_index.h"
#include "memory.h"

namespace tintaudit {
namespace {

bool is_value_terminator(char c) {
  return common::is_blank(c) || common::is_line_end(c) || c == ';';
}

std::size_t skip_blanks(std::string_view line, std::size_t i) {
  while (i < line.size() && common::is_blank(line[i])) ++i;
  return i;
}

// Reports every setting of the file that no group head matches. The values of a batch of lines
// are lower-cased end to end into `values` and looked up together.
StageFailure check_settings(common::LineReader& reader, TintRun& run, const FolderIndex& folders,
                            common::TextBuffer& values) {
  constexpr std::size_t k_batch = 64;
  std::string_view lines[k_batch];
  std::size_t ends[k_batch];
  std::string_view lowered[k_batch];
  std::size_t numbers[k_batch];
  bool found[k_batch];
  std::size_t read = 0;
  common::ReadStatus status;
  while (const std::size_t count = read_lines(reader, lines, k_batch, status)) {
    values.length = 0;
    std::size_t settings = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view written = find_dir1_value(lines[i]);
      if (written.empty()) continue;
      common::append_text(values, written);
      if (values.failed) return StageFailure::NameMemory;
      common::copy_lower_cased(values.data + values.length - written.size(), written);
      numbers[settings] = read + i + 1;
      ends[settings++] = values.length;
    }
    read += count;
    for (std::size_t i = 0; i < settings; ++i) {
      const std::size_t start = i == 0 ? 0 : ends[i - 1];
      lowered[i] = {values.data + start, ends[i] - start};
    }
    find_folders(folders, lowered, settings, found);
    for (std::size_t i = 0; i < settings; ++i) {
      if (found[i]) continue;
      findings::Finding finding;
      finding.kind = findings::Kind::Dir1Missing;
      finding.severity = findings::Severity::Error;
      finding.path = lowered[i];
      finding.place = {findings::Input::Dir1Listing, numbers[i]};
      report(run, finding);
    }
  }
  if (status == common::ReadStatus::OutOfMemory) return StageFailure::NameMemory;
  if (status == common::ReadStatus::ReadFailed) return StageFailure::ReadFailed;
  return StageFailure::None;
}

} // namespace

std::string_view find_dir1_value(std::string_view line) {
  std::size_t i = skip_blanks(line, 0);
  if (line.substr(i, 4) != "dir1") return {};
  i = skip_blanks(line, i + 4);
  if (i >= line.size() || line[i] != '=') return {};
  const std::size_t start = skip_blanks(line, i + 1);
  std::size_t end = start;
  while (end < line.size() && !is_value_terminator(line[end])) ++end;
  return line.substr(start, end - start);
}

StageFailure check_dir1_settings(common::LineReader& reader, TintRun& run) {
  FolderIndex folders;
  if (!index_folders(folders, run.palettes)) return StageFailure::EntryMemory;
  common::TextBuffer values;
  const StageFailure failure = check_settings(reader, run, folders, values);
  common::release_text(values);
  release_folder_index(folders);
  return failure;
}

} // namespace tintaudit
