#pragma once
// FileEntry and FileList: the listed files of the archive, kept in listing order, with hash
// indexes that find the first entry of a name or of a checksum without walking the list.
#include "memory.h"

#include <cstddef>
#include <string_view>

struct FileEntry {
  const char* name; // lower-cased path, owned by the run's arena
  std::size_t length;
  char checksum[8]; // txt entries only: the CRC-32 column as written
  char used;        // 'Y' once a reference of the uca/ai file has named the entry
  FileEntry* next;
};

enum class IndexKey { Name, Checksum };

// Open-addressing table of entries; it keeps only the first entry of each key.
struct EntryIndex {
  IndexKey key = IndexKey::Name;
  FileEntry** slots = nullptr;
  std::size_t capacity = 0;
  std::size_t count = 0;
};

struct FileList {
  FileEntry* head = nullptr;
  FileEntry* tail = nullptr;
  EntryIndex by_name;
};

enum class Allocation { Done, NoEntry, NoName };

// Allocates an entry and a lower-cased copy of `name` (used 'N', no next entry).
Allocation create_file_entry(Arena& arena, std::string_view name, FileEntry*& entry);

// Makes `entry` the new tail of `list`.
void append_entry(FileList& list, FileEntry* entry);

// Makes sure one more entry fits into `index`; false when memory ran out.
bool reserve_index_slot(EntryIndex& index);

// The first indexed entry with the key of `entry`; when there is none, indexes `entry` and
// returns null. `reserve_index_slot` must have made room for it.
FileEntry* find_or_add(EntryIndex& index, FileEntry* entry);

// The first indexed entry whose key equals `key` byte for byte, or null.
FileEntry* find_entry(const EntryIndex& index, std::string_view key);

// Appends `entry` to `list` and indexes its name; false when memory ran out.
bool append_indexed(FileList& list, FileEntry* entry);
