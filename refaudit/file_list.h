#pragma once
// FileEntry and FileList: the listed files of the archive, kept in listing order, with hash
// indexes that find the first entry of a name or of a checksum without walking the list.
#include "memory.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct FileEntry {
  const char* name; // lower-cased path, owned by the run's arena
  std::size_t length;
  char checksum[8]; // txt entries only: the CRC-32 column as written
  char used;        // 'Y' once a reference of the uca/ai file has named the entry
  char repeat;      // 'Y' when an earlier entry of its index has the same key
  FileEntry* next;
};

enum class IndexKey { Name, Checksum };

struct IndexSlot {
  std::uint64_t hash; // of the entry's key, so that probes and growth seldom touch the entry
  FileEntry* entry;   // null in an empty slot
};

// Open-addressing table of entries; it keeps only the first entry of each key.
struct EntryIndex {
  IndexKey key = IndexKey::Name;
  IndexSlot* slots = nullptr;
  std::size_t capacity = 0;
  std::size_t count = 0;
};

struct FileList {
  FileEntry* head = nullptr;
  FileEntry* tail = nullptr;
  std::size_t count = 0;
  EntryIndex by_name;
};

enum class Allocation { Done, NoEntry, NoName };

// Allocates an entry and a lower-cased copy of `name` (used 'N', no next entry).
Allocation create_file_entry(Arena& arena, std::string_view name, FileEntry*& entry);

// Makes `entry` the new tail of `list`.
void append_entry(FileList& list, FileEntry* entry);

// Indexes every entry of `list` in listing order, keeping the first of each key; marks each
// entry's `repeat` for this key alone. False when memory ran out.
bool index_entries(EntryIndex& index, const FileList& list);

// The first indexed entry whose key equals `key` byte for byte, or null.
FileEntry* find_entry(const EntryIndex& index, std::string_view key);
