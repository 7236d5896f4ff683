#pragma once
// The index that the dir1 check looks values up in: the folder parts of the group heads (their
// names from position 8 on), sorted. In that order the heads whose folder part begins with a
// value stand together, from the value's lower bound on. Each part carries its first 16 bytes
// as two big-endian numbers, so that a search compares numbers and reads no name for a value of
// up to 16 bytes, and the searches of a batch of values go down the array side by side. Values
// of a length that many values have are found in a set of the parts' starts of that length
// instead, which the index makes once they have cost as much in searches as the set costs to
// make.
#include "common/lookup_queue.h"
#include "common/record_list.h"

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

// The starts of one length of the parts, as an open-addressing set: a slot holds the position
// plus one of the first part that begins so; 0 is an empty slot.
struct PrefixSet {
  std::uint32_t* slots = nullptr;
  std::size_t capacity = 0;
  bool tried = false; // made, or given up when memory ran out for it
};

constexpr std::size_t k_folder_key_bytes = 16;

struct FolderIndex final : common::LookupIndex {
  // The heads' folder parts, sorted. Without keepers each part is there once, gathered at the
  // first lookup, by its numbers alone until a value longer than 16 bytes has them gathered
  // whole.
  FolderKey* parts = nullptr;
  mutable std::size_t count = 0;
  mutable bool gathered = false;
  mutable bool whole_parts = false;
  const common::RecordList* list = nullptr; // where the heads are
  char head_flag = 0;
  // By value length, the sets and the searches made so far. They are the lookups' own: made
  // while values are looked up, and for at most four lengths: at most 4 * 8 bytes a part.
  mutable PrefixSet prefixes[k_folder_key_bytes + 1];
  mutable std::size_t searches[k_folder_key_bytes + 1] = {};
  mutable std::size_t prefix_sets = 0;
  // Kept only when asked for: by part, the offset of its head's record and of the record
  // before that head in the list (the head's own for the list's first record).
  std::size_t* keepers = nullptr;
  // find_folders for a lookup queue.
  void find(const std::string_view* values, std::size_t count, bool* found) override;
};

// Indexes the records of `list` that have `head_flag`, `head_count` of them, with each head's
// records that keep it a match when `with_keepers`; false, with nothing held, when memory ran
// out.
bool index_folders(FolderIndex& index, const common::RecordList& list, char head_flag,
                   std::size_t head_count, bool with_keepers = false);

// For each of `values`, whether the folder part of some group head begins with it, byte for
// byte. Searching for values together lets their memory reads overlap.
void find_folders(const FolderIndex& index, const std::string_view* values, std::size_t count,
                  bool* found);

// For a value found, the offsets of the records that keep it found: the head whose folder part
// is the first to begin with it, in the index's order, and the record before that head; false
// when none begins with it. Only an index made with its keepers answers.
bool find_folder_keepers(const FolderIndex& index, std::string_view value, std::size_t keepers[2]);

void release_folder_index(FolderIndex& index);

} // namespace tintaudit
