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
  char backslash_flag = 'N';
  std::string_view line;
  ReadStatus status;
  while ((status = read_line(reader, line)) == ReadStatus::Line) {
    std::string_view name;
    if (!is_palette_name(line, name)) continue;
    if (PaletteEntry* entry = find_palette(run.palettes, name)) {
      entry->used = 'Y';
    } else if (name.find('\\') != std::string_view::npos) {
      backslash_flag = 'Y';
    } else {
      write_text(*run.out, "***** Error: ");
      write_text(*run.out, name);
      write_text(*run.out, " is not in ztd.\n");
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
  for (const PaletteEntry* entry = run.palettes.first; entry != nullptr; entry = entry->next) {
    if (entry->used != 'N') continue;
    write_text(*run.out, {entry->name, entry->length});
    write_text(*run.out, "\n");
  }
}
