#include "file_list.h"

#include "ascii.h"
#include "hash.h"
#include "memory.h"
#include "record_numbers.h"

#include <cstdint>
#include <cstring>

namespace refaudit {
namespace {

using common::hash_bytes;

constexpr std::size_t k_first_records_capacity = std::size_t{1} << 16;
constexpr int k_offset_bits = 40;
constexpr std::uint64_t k_offset_mask = (std::uint64_t{1} << k_offset_bits) - 1;
constexpr std::size_t k_line_size = 5;

std::uint64_t tag_of(std::uint64_t hash) {
  return hash & ~k_offset_mask;
}

std::string_view key_of(const EntryIndex& index, const FileEntry& entry) {
  if (index.key == IndexKey::Checksum) return {entry.checksum, k_checksum_size};
  return entry.name;
}

// From slot `i` on, the slot that holds `key`, or the empty slot where it belongs. The slots
// from the key's home slot up to `i` must hold neither.
std::size_t probe(const EntryIndex& index, const FileList& list, std::string_view key,
                  std::uint64_t hash, std::size_t i) {
  const std::size_t mask = index.capacity - 1;
  for (;; i = (i + 1) & mask) {
    const std::uint64_t slot = index.slots[i];
    if (slot == 0) return i;
    if (tag_of(slot) == tag_of(hash) &&
        key_of(index, entry_at(list, (slot & k_offset_mask) - 1)) == key)
      return i;
  }
}

} // namespace

FileEntry entry_at(const FileList& list, std::size_t offset) {
  char* flags = list.records + offset;
  std::size_t length;
  const char* digit = common::read_base128(flags + 1, length);
  const char* checksum = list.has_checksums ? digit : nullptr;
  const char* name = list.has_checksums ? digit + k_checksum_size : digit;
  const std::size_t start = static_cast<std::size_t>(name - list.records);
  return {flags, checksum, {name, length}, start + length + k_line_size};
}

Allocation create_file_entry(FileList& list, std::string_view name, const char* checksum,
                             std::size_t line) {
  const std::size_t size = 1 + common::base128_size(name.size()) +
                           (list.has_checksums ? k_checksum_size : 0) + name.size() + k_line_size;
  // Every offset plus one must fit the 40 bits of a slot.
  if (list.size >= k_offset_mask) return Allocation::NoEntry;
  if (size > list.capacity - list.size) {
    std::size_t capacity = list.capacity == 0 ? k_first_records_capacity : list.capacity;
    while (size > capacity - list.size) {
      if (capacity > SIZE_MAX / 2) return Allocation::NoEntry;
      capacity *= 2;
    }
    auto* records = static_cast<char*>(common::reallocate_memory(list.records, capacity));
    if (records == nullptr) return Allocation::NoEntry;
    list.records = records;
    list.capacity = capacity;
  }
  char* record = list.records + list.size;
  *record++ = 0;
  record = common::write_base128(record, name.size());
  if (list.has_checksums) {
    std::memcpy(record, checksum, k_checksum_size);
    record += k_checksum_size;
  }
  common::copy_lower_cased(record, name);
  common::write_fixed_40(record + name.size(), line);
  list.size += size;
  ++list.count;
  return Allocation::Done;
}

bool index_entries(EntryIndex& index, const FileList& list) {
  // At most two thirds full, so that a probe seldom passes more than a few slots.
  std::size_t capacity = 1024;
  while (capacity / 3 * 2 < list.count) {
    if (capacity > SIZE_MAX / 2 / sizeof *index.slots) return false;
    capacity *= 2;
  }
  common::release_memory(index.slots);
  index.slots = static_cast<std::uint64_t*>(common::allocate_table(capacity, sizeof *index.slots));
  index.capacity = index.slots == nullptr ? 0 : capacity;
  index.count = 0;
  if (index.slots == nullptr) return false;

  // The slots are read in a random order: ask for each one well before it is needed.
  constexpr std::size_t k_ahead = 16;
  std::uint64_t hashes[k_ahead];
  std::size_t ahead = 0;
  for (std::size_t i = 0; i < k_ahead && ahead < list.size; ++i) {
    const FileEntry entry = entry_at(list, ahead);
    hashes[i] = hash_bytes(key_of(index, entry));
    __builtin_prefetch(&index.slots[hashes[i] & (capacity - 1)]);
    ahead = entry.next;
  }
  std::size_t ring = 0;
  for (std::size_t offset = 0; offset < list.size;) {
    const FileEntry entry = entry_at(list, offset);
    const std::uint64_t hash = hashes[ring];
    if (ahead < list.size) {
      const FileEntry later = entry_at(list, ahead);
      hashes[ring] = hash_bytes(key_of(index, later));
      __builtin_prefetch(&index.slots[hashes[ring] & (capacity - 1)]);
      ahead = later.next;
    }
    ring = (ring + 1) % k_ahead;
    std::uint64_t& slot =
        index.slots[probe(index, list, key_of(index, entry), hash, hash & (capacity - 1))];
    if (slot == 0) {
      slot = tag_of(hash) | (offset + 1);
      ++index.count;
    } else if (index.key == IndexKey::Checksum) {
      *entry.flags |= k_repeat;
    }
    offset = entry.next;
  }
  return true;
}

char* find_entry(const EntryIndex& index, const FileList& list, std::string_view key) {
  if (index.count == 0) return nullptr;
  const std::uint64_t hash = hash_bytes(key);
  const std::uint64_t slot =
      index.slots[probe(index, list, key, hash, hash & (index.capacity - 1))];
  return slot == 0 ? nullptr : list.records + (slot & k_offset_mask) - 1;
}

} // namespace refaudit
