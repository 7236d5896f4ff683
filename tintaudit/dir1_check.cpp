#include "dir1_check.h"

#include "ascii.h"
#include "exit_codes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t k_folder_offset = 8;

std::string_view folder_part(const PaletteEntry* head) {
  return {head->name + k_folder_offset, head->length - k_folder_offset};
}

bool is_value_terminator(char c) {
  return is_blank(c) || is_line_end(c) || c == ';';
}

std::size_t skip_blanks(std::string_view line, std::size_t i) {
  while (i < line.size() && is_blank(line[i])) ++i;
  return i;
}

// Orders a head's folder part against the lower-cased value over the value's length, bytes
// unsigned: negative when the head sorts first, 0 when it begins with the value.
int compare_with_value(std::string_view folder, std::string_view value) {
  const std::size_t common = std::min(folder.size(), value.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto a = static_cast<unsigned char>(folder[i]);
    const auto b = static_cast<unsigned char>(to_lower_ascii(value[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return folder.size() < value.size() ? -1 : 0;
}

void write_lower_cased(Output& out, std::string_view text) {
  char folded[256];
  while (!text.empty()) {
    const std::size_t part = std::min(text.size(), sizeof folded);
    for (std::size_t i = 0; i < part; ++i) folded[i] = to_lower_ascii(text[i]);
    write_text(out, {folded, part});
    text.remove_prefix(part);
  }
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

bool names_palette_folder(PaletteList& list, std::string_view value) {
  if (!list.heads_sorted) {
    // Sorted folder parts put every head that begins with a value right at its lower bound.
    std::sort(list.heads, list.heads + list.head_count,
              [](const PaletteEntry* a, const PaletteEntry* b) {
                return folder_part(a) < folder_part(b);
              });
    list.heads_sorted = true;
  }
  PaletteEntry** end = list.heads + list.head_count;
  PaletteEntry** bound =
      std::lower_bound(list.heads, end, value, [](const PaletteEntry* head, std::string_view v) {
        return compare_with_value(folder_part(head), v) < 0;
      });
  return bound != end && compare_with_value(folder_part(*bound), value) == 0;
}

void check_dir1_settings(LineReader& reader, TintRun& run) {
  std::string_view line;
  ReadStatus status;
  while ((status = read_line(reader, line)) == ReadStatus::Line) {
    const std::string_view value = find_dir1_value(line);
    if (value.empty() || names_palette_folder(run.palettes, value)) continue;
    write_text(*run.out, "***** Error: \".ani\" dir1 setting of ");
    write_lower_cased(*run.out, value);
    write_text(*run.out, " is not in ztd.\n");
  }
  if (status == ReadStatus::OutOfMemory) end_for_memory(run, k_exit_name_memory);
}
