#include "image_palettes.h"

#include "ascii.h"
#include "exit_codes.h"

namespace {

constexpr std::size_t k_shortest_name = 5;

// The line without at most two trailing line-end characters, when it is a palette name.
bool is_palette_name(std::string_view line, std::string_view& name) {
  if (line.size() < k_shortest_name) return false;
  for (int i = 0; i < 2 && is_line_end(line.back()); ++i) line.remove_suffix(1);
  if (line.size() < k_shortest_name) return false;
  const std::string_view ending = line.substr(line.size() - 4);
  name = line;
  return ending == ".pal" || ending == ".PAL" || ending == ".Pal";
}

} // namespace

char check_image_palettes(LineReader& reader, TintRun& run) {
  constexpr std::size_t k_batch = 64;
  char backslash_flag = 'N';
  std::string_view lines[k_batch];
  std::string_view names[k_batch];
  char* found[k_batch];
  ReadStatus status;
  while (std::size_t count = read_lines(reader, lines, k_batch, status)) {
    std::size_t named = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (is_palette_name(lines[i], names[named])) ++named;
    find_palettes(run.palettes, names, named, found);
    for (std::size_t i = 0; i < named; ++i) {
      if (found[i] != nullptr) {
        *found[i] |= k_used;
      } else if (names[i].find('\\') != std::string_view::npos) {
        backslash_flag = 'Y';
      } else {
        write_text(*run.out, "***** Error: ");
        write_text(*run.out, names[i]);
        write_text(*run.out, " is not in ztd.\n");
      }
    }
  }
  if (status == ReadStatus::OutOfMemory) end_for_memory(run, k_exit_name_memory);
  return backslash_flag;
}

void report_unused_palettes(TintRun& run, char backslash_flag) {
  if (backslash_flag == 'Y') {
    write_text(*run.out, "***** Error: Pal file path has backslash.\n");
    return;
  }
  const PaletteList& list = run.palettes;
  for (std::size_t offset = 0; offset < list.size;) {
    const PaletteEntry entry = palette_at(list, offset);
    if ((*entry.flags & k_used) == 0) {
      write_text(*run.out, entry.name);
      write_text(*run.out, "\n");
    }
    offset = entry.next;
  }
}
