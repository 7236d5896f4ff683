#include "file_list.h"

#include "ascii.h"

#include <cstdint>
#include <cstring>

namespace {

// Takes eight more bytes into `hash`; the rotation carries every input bit down to the low
// bits that pick the slot.
std::uint64_t mix_in(std::uint64_t hash, std::uint64_t word) {
  hash ^= word * 0x9e3779b97f4a7c15u;
  return ((hash << 31) | (hash >> 33)) * 0xbf58476d1ce4e5b9u;
}

std::uint64_t finish_hash(std::uint64_t hash) {
  hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9u;
  hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebu;
  return hash ^ (hash >> 31);
}

std::uint64_t hash_bytes(std::string_view key) {
  std::uint64_t hash = 0x9e3779b97f4a7c15u ^ key.size();
  const char* p = key.data();
  std::size_t left = key.size();
  std::uint64_t word;
  for (; left >= 8; p += 8, left -= 8) {
    std::memcpy(&word, p, 8);
    hash = mix_in(hash, word);
  }
  word = 0;
  std::memcpy(&word, p, left);
  return finish_hash(mix_in(hash, word));
}

std::string_view key_of(const EntryIndex& index, const FileEntry* entry) {
  if (index.key == IndexKey::Checksum) return {entry->checksum, sizeof entry->checksum};
  return {entry->name, entry->length};
}

// The slot that holds `key`, or the empty slot where it belongs.
IndexSlot& slot_for(const EntryIndex& index, std::string_view key, std::uint64_t hash) {
  const std::size_t mask = index.capacity - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    IndexSlot& slot = index.slots[i];
    if (slot.entry == nullptr || (slot.hash == hash && key_of(index, slot.entry) == key))
      return slot;
  }
}

} // namespace

Allocation create_file_entry(Arena& arena, std::string_view name, FileEntry*& entry) {
  entry = static_cast<FileEntry*>(arena_allocate(arena, sizeof(FileEntry), alignof(FileEntry)));
  if (entry == nullptr) return Allocation::NoEntry;
  auto* copy = static_cast<char*>(arena_allocate(arena, name.size() + 1, 1));
  if (copy == nullptr) return Allocation::NoName;
  copy_lower_cased(copy, name);
  copy[name.size()] = '\0';
  *entry = FileEntry{copy, name.size(), {}, 'N', 'N', nullptr};
  return Allocation::Done;
}

void append_entry(FileList& list, FileEntry* entry) {
  if (list.head == nullptr) {
    list.head = entry;
  } else {
    list.tail->next = entry;
  }
  list.tail = entry;
  ++list.count;
}

bool index_entries(EntryIndex& index, const FileList& list) {
  // At most two thirds full, so that a probe seldom passes more than a few slots.
  std::size_t capacity = 1024;
  while (capacity / 3 * 2 < list.count) {
    if (capacity > SIZE_MAX / 2 / sizeof(IndexSlot)) return false;
    capacity *= 2;
  }
  release_memory(index.slots);
  index.slots = static_cast<IndexSlot*>(allocate_zeroed(capacity, sizeof(IndexSlot)));
  index.capacity = index.slots == nullptr ? 0 : capacity;
  index.count = 0;
  if (index.slots == nullptr) return false;

  // The slots are read in a random order: ask for each one well before it is needed.
  constexpr std::size_t k_ahead = 16;
  std::uint64_t hashes[k_ahead];
  const FileEntry* ahead = list.head;
  for (std::size_t i = 0; i < k_ahead && ahead != nullptr; ++i, ahead = ahead->next) {
    hashes[i] = hash_bytes(key_of(index, ahead));
    __builtin_prefetch(&index.slots[hashes[i] & (capacity - 1)]);
  }
  std::size_t ring = 0;
  for (FileEntry* entry = list.head; entry != nullptr; entry = entry->next) {
    const std::uint64_t hash = hashes[ring];
    if (ahead != nullptr) {
      hashes[ring] = hash_bytes(key_of(index, ahead));
      __builtin_prefetch(&index.slots[hashes[ring] & (capacity - 1)]);
      ahead = ahead->next;
    }
    ring = (ring + 1) % k_ahead;
    IndexSlot& slot = slot_for(index, key_of(index, entry), hash);
    entry->repeat = slot.entry != nullptr ? 'Y' : 'N';
    if (slot.entry != nullptr) continue;
    slot = {hash, entry};
    ++index.count;
  }
  return true;
}

FileEntry* find_entry(const EntryIndex& index, std::string_view key) {
  if (index.count == 0) return nullptr;
  return slot_for(index, key, hash_bytes(key)).entry;
}
