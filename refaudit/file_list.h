#pragma once
// FileEntry and FileList: the listed files of the archive, kept in listing order, with hash
// indexes that find the first entry of a name or of a checksum without walking the list.
#include "record_numbers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace refaudit {

// One listed file, as read from its record in the list. A record is a flags byte, the name's
// length in base-128 digits (lowest first, the high bit set on all but the last), the 8
// checksum characters in lists that keep them, the lower-cased name, and the entry's line in
// its listing in 5 bytes, lowest first; records lie end to end in listing order. The line is
// read only for a finding, so that a walk or a probe never decodes it.
struct FileEntry {
  char* flags;          // k_used once a reference of the uca/ai file has named the entry
  const char* checksum; // txt entries only: the CRC-32 column as written, 8 characters
  std::string_view name;
  std::size_t next; // offset of the following record
};

constexpr char k_used = 1;
constexpr char k_repeat = 2; // an earlier entry has the same checksum
constexpr std::size_t k_checksum_size = 8;

enum class IndexKey { Name, Checksum };

// Open-addressing table of entries; it keeps only the first entry of each key. A slot holds the
// record's offset plus one in its low 40 bits and the top 24 bits of the key's hash above them,
// so that a probe seldom reads a record that does not match; 0 is an empty slot.
struct EntryIndex {
  IndexKey key = IndexKey::Name;
  std::uint64_t* slots = nullptr;
  std::size_t capacity = 0;
  std::size_t count = 0;
};

struct FileList {
  bool has_checksums = false;
  char* records = nullptr;
  std::size_t size = 0; // bytes of records
  std::size_t capacity = 0;
  std::size_t count = 0;
  EntryIndex by_name;
};

enum class Allocation { Done, NoEntry, NoName };

// The record at `offset`, which must be the start of one.
FileEntry entry_at(const FileList& list, std::size_t offset);

// Appends an entry for a lower-cased copy of `name`, read from listing line `line`, unused, with
// the 8 characters at `checksum` in a list that keeps them. NoEntry when memory ran out.
Allocation create_file_entry(FileList& list, std::string_view name, const char* checksum,
                             std::size_t line);

// Indexes every entry of `list` in listing order, keeping the first of each key; for a checksum
// index, marks k_repeat on every later entry of a key. False when memory ran out.
bool index_entries(EntryIndex& index, const FileList& list);

// The flags byte of the first indexed entry whose key equals `key` byte for byte, or null. The
// flags byte is the start of the entry's record.
char* find_entry(const EntryIndex& index, const FileList& list, std::string_view key);

// The entry's line in its listing, from 1.
inline std::size_t line_of(const FileEntry& entry) {
  return static_cast<std::size_t>(common::read_fixed_40(entry.name.data() + entry.name.size()));
}

// The entry whose record starts at `flags`, a byte that find_entry gave.
inline FileEntry entry_of(const FileList& list, const char* flags) {
  return entry_at(list, static_cast<std::size_t>(flags - list.records));
}

} // namespace refaudit
