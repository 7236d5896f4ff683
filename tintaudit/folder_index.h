#pragma once
// The index that the dir1 check looks values up in: the folder parts of the group heads (their
// names from position 8 on), sorted. In that order the heads whose folder part begins with a
// value stand together, from the value's lower bound on. Each part carries its first 16 bytes
// as two big-endian numbers, so that a search compares numbers and reads no name for a value of
// up to 16 bytes, and the searches of a batch of values go down the array side by side.
#include "record_list.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tintaudit {

// The first 16 bytes of a folder part, or of a value, as two numbers (zeros past its end).
struct FolderNumbers {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

// A folder part, or a value, cut up for the search: its numbers, then what follows them.
struct FolderKey {
  FolderNumbers numbers;
  std::string_view rest;
};

struct FolderIndex {
  FolderKey* parts = nullptr; // every head's folder part, sorted
  std::size_t count = 0;
  // The distinct numbers of the parts, sorted: all that a value of up to 16 bytes is searched in.
  FolderNumbers* numbers = nullptr;
  std::size_t number_count = 0;
};

// Indexes the records of `list` that have `head_flag`, `head_count` of them; false, with nothing
// held, when memory ran out.
bool index_folders(FolderIndex& index, const common::RecordList& list, char head_flag,
                   std::size_t head_count);

// For each of `values`, whether the folder part of some group head begins with it, byte for
// byte. Searching for values together lets their memory reads overlap.
void find_folders(const FolderIndex& index, const std::string_view* values, std::size_t count,
                  bool* found);

// find_folders for a lookup queue: what it finds is a pointer that is not null.
void find_folder_batch(const void* index, const std::string_view* values, std::size_t count,
                       void** found);

void release_folder_index(FolderIndex& index);

} // namespace tintaudit
