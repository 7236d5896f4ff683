#include "folder_index.h"

#include "memory.h"

#include <algorithm>

namespace tintaudit {

bool index_folders(FolderIndex& index, const PaletteList& list) {
  release_folder_index(index);
  if (list.head_count == 0) return true;
  index.parts = static_cast<std::string_view*>(
      common::allocate_memory(list.head_count * sizeof(std::string_view)));
  if (index.parts == nullptr) return false;
  for (std::size_t offset = 0; offset < list.size;) {
    const PaletteEntry entry = palette_at(list, offset);
    if (*entry.flags & k_group_head)
      index.parts[index.count++] = entry.name.substr(k_folder_offset);
    offset = entry.next;
  }
  std::sort(index.parts, index.parts + index.count);
  return true;
}

bool names_folder(const FolderIndex& index, std::string_view value) {
  const std::string_view* const end = index.parts + index.count;
  const std::string_view* const bound =
      std::lower_bound(static_cast<const std::string_view*>(index.parts), end, value);
  return bound != end && bound->substr(0, value.size()) == value;
}

void release_folder_index(FolderIndex& index) {
  common::release_memory(index.parts);
  index = FolderIndex{};
}

} // namespace tintaudit
