#pragma once
// The index that the dir1 check looks values up in: the folder parts of the group heads (their
// names from position 8 on), sorted. In that order the heads whose folder part begins with a
// value stand together, from the value's lower bound on.
#include "palette_list.h"

#include <cstddef>
#include <string_view>

namespace tintaudit {

constexpr std::size_t k_folder_offset = 8;

struct FolderIndex {
  std::string_view* parts = nullptr;
  std::size_t count = 0;
};

// Indexes the group heads of `list`; false when memory ran out.
bool index_folders(FolderIndex& index, const PaletteList& list);

// True when the folder part of some group head begins with `value`, byte for byte.
bool names_folder(const FolderIndex& index, std::string_view value);

void release_folder_index(FolderIndex& index);

} // namespace tintaudit
