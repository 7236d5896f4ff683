#include "file_list.h"

#include "ascii.h"

#include <cstdint>
#include <cstring>

namespace {

std::uint64_t hash_bytes(std::string_view key) {
  std::uint64_t hash = 0x9e3779b97f4a7c15u ^ key.size();
  const char* p = key.data();
  std::size_t left = key.size();
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    hash = (hash ^ word) * 0xff51afd7ed558ccdu;
    hash ^= hash >> 32;
  }
  std::uint64_t word = 0;
  std::memcpy(&word, p, left);
  hash = (hash ^ word) * 0xc4ceb9fe1a85ec53u;
  return hash ^ (hash >> 29);
}

std::string_view key_of(const EntryIndex& index, const FileEntry* entry) {
  if (index.key == IndexKey::Checksum) return {entry->checksum, sizeof entry->checksum};
  return {entry->name, entry->length};
}

// The slot that holds `key`, or the empty slot where it belongs.
FileEntry** slot_for(const EntryIndex& index, std::string_view key) {
  const std::size_t mask = index.capacity - 1;
  for (std::size_t i = hash_bytes(key) & mask;; i = (i + 1) & mask) {
    FileEntry** slot = &index.slots[i];
    if (*slot == nullptr || key_of(index, *slot) == key) return slot;
  }
}

} // namespace

Allocation create_file_entry(Arena& arena, std::string_view name, FileEntry*& entry) {
  entry = static_cast<FileEntry*>(arena_allocate(arena, sizeof(FileEntry)));
  if (entry == nullptr) return Allocation::NoEntry;
  auto* copy = static_cast<char*>(arena_allocate(arena, name.size() + 1));
  if (copy == nullptr) return Allocation::NoName;
  for (std::size_t i = 0; i < name.size(); ++i) copy[i] = to_lower_ascii(name[i]);
  copy[name.size()] = '\0';
  entry->name = copy;
  entry->length = name.size();
  std::memset(entry->checksum, 0, sizeof entry->checksum);
  entry->used = 'N';
  entry->next = nullptr;
  return Allocation::Done;
}

void append_entry(FileList& list, FileEntry* entry) {
  if (list.head == nullptr) {
    list.head = entry;
  } else {
    list.tail->next = entry;
  }
  list.tail = entry;
}

bool reserve_index_slot(EntryIndex& index) {
  // Kept at most half full, so that a probe seldom passes more than one other key.
  if ((index.count + 1) * 2 <= index.capacity) return true;
  const std::size_t capacity = index.capacity == 0 ? 1024 : index.capacity * 2;
  if (capacity > SIZE_MAX / sizeof(FileEntry*)) return false;
  auto** slots = static_cast<FileEntry**>(allocate_memory(capacity * sizeof(FileEntry*)));
  if (slots == nullptr) return false;
  std::memset(slots, 0, capacity * sizeof(FileEntry*));
  EntryIndex grown{index.key, slots, capacity, index.count};
  for (std::size_t i = 0; i < index.capacity; ++i)
    if (index.slots[i] != nullptr) *slot_for(grown, key_of(grown, index.slots[i])) = index.slots[i];
  release_memory(index.slots);
  index = grown;
  return true;
}

FileEntry* find_or_add(EntryIndex& index, FileEntry* entry) {
  FileEntry** slot = slot_for(index, key_of(index, entry));
  if (*slot != nullptr) return *slot;
  *slot = entry;
  ++index.count;
  return nullptr;
}

FileEntry* find_entry(const EntryIndex& index, std::string_view key) {
  if (index.count == 0) return nullptr;
  return *slot_for(index, key);
}

bool append_indexed(FileList& list, FileEntry* entry) {
  if (!reserve_index_slot(list.by_name)) return false;
  append_entry(list, entry);
  find_or_add(list.by_name, entry);
  return true;
}
