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

// Reports every setting of the file that no group head matches.
StageFailure check_settings(common::LineReader& reader, TintRun& run, const FolderIndex& folders,
                            common::TextBuffer& value) {
  std::string_view line;
  common::ReadStatus status;
  while ((status = read_line(reader, line)) == common::ReadStatus::Line) {
    const std::string_view written = find_dir1_value(line);
    if (written.empty()) continue;
    common::assign_text(value, written);
    if (value.failed) return StageFailure::NameMemory;
    common::copy_lower_cased(value.data, written);
    if (names_folder(folders, view_of(value))) continue;
    write_text(*run.out, "***** Error: \".ani\" dir1 setting of ");
    write_text(*run.out, view_of(value));
    write_text(*run.out, " is not in ztd.\n");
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
  common::TextBuffer value;
  const StageFailure failure = check_settings(reader, run, folders, value);
  common::release_text(value);
  release_folder_index(folders);
  return failure;
}

} // namespace tintaudit
