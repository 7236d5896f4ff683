#include "dir1_check.h"

#include "ascii.h"
#include "exit_codes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t k_folder_offset = 8;

constexpr std::size_t k_keys_size = 16;

// What follows the two keys of a head in its name.
std::string_view after_keys(const PaletteEntry* head) {
  const std::size_t start = k_folder_offset + k_keys_size;
  if (head->length <= start) return {};
  return {head->name + start, head->length - start};
}

std::string_view folder_part(const PaletteEntry* head) {
  return {head->name + k_folder_offset, head->length - k_folder_offset};
}

// A dir1 value cut up as a head is: two keys of its lower-cased bytes, then the rest.
struct ValueKeys {
  std::uint64_t key;
  std::uint64_t next_key;
  std::string_view rest;
};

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
    // In folder-part order every head that begins with a value stands at the value's lower bound.
    std::sort(list.heads, list.heads + list.head_count, [](const GroupHead& a, const GroupHead& b) {
      if (a.key != b.key) return a.key < b.key;
      if (a.next_key != b.next_key) return a.next_key < b.next_key;
      return after_keys(a.head) < after_keys(b.head);
    });
    list.heads_sorted = true;
  }
  char folded[k_keys_size];
  const std::size_t key_bytes = std::min(value.size(), k_keys_size);
  for (std::size_t i = 0; i < key_bytes; ++i) folded[i] = to_lower_ascii(value[i]);
  const std::string_view start(folded, key_bytes);
  const ValueKeys keys{big_endian_bytes(start, 0), big_endian_bytes(start, 8),
                       value.substr(key_bytes)};

  const GroupHead* begin = list.heads;
  const GroupHead* end = begin + list.head_count;
  const GroupHead* bound =
      std::lower_bound(begin, end, keys, [](const GroupHead& head, const ValueKeys& v) {
        if (head.key != v.key) return head.key < v.key;
        if (head.next_key != v.next_key) return head.next_key < v.next_key;
        return !v.rest.empty() && compare_with_value(after_keys(head.head), v.rest) < 0;
      });
  return bound != end && compare_with_value(folder_part(bound->head), value) == 0;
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
