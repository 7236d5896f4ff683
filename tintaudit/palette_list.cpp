#include "palette_list.h"

#include "ascii.h"
#include "hash.h"
#include "memory.h"
#include "record_numbers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tintaudit {
namespace {

using common::lower_cased_word;
using common::to_lower_ascii;

constexpr std::size_t k_shortest_path = 15;
constexpr std::size_t k_first_records_capacity = std::size_t{1} << 16;

constexpr int k_offset_bits = 40;
constexpr std::uint64_t k_offset_mask = (std::uint64_t{1} << k_offset_bits) - 1;
constexpr std::size_t k_line_size = 5;

// The same for every spelling of a name that differs only in the case of A to Z.
std::uint64_t folded_hash(std::string_view text) {
  return common::hash_words(text, [](std::uint64_t word) { return lower_cased_word(word); });
}

std::uint64_t tag_of(std::uint64_t hash) {
  return hash & ~k_offset_mask;
}

// True when the lower-cased `stored` equals `name` with A to Z folded.
bool equals_folded(std::string_view stored, std::string_view name) {
  if (stored.size() != name.size()) return false;
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, stored.data() + i, 8);
    std::memcpy(&b, name.data() + i, 8);
    if (a != lower_cased_word(b)) return false;
  }
  for (; i < name.size(); ++i)
    if (stored[i] != to_lower_ascii(name[i])) return false;
  return true;
}

// From slot `i` on, the slot that holds `name`, or the empty slot where it belongs. The slots
// from the name's home slot up to `i` must hold neither.
std::size_t probe(const PaletteList& list, std::string_view name, std::uint64_t hash,
                  std::size_t i) {
  const std::size_t mask = list.by_name_capacity - 1;
  for (;; i = (i + 1) & mask) {
    const std::uint64_t slot = list.by_name[i];
    if (slot == 0) return i;
    if (tag_of(slot) == tag_of(hash) &&
        equals_folded(palette_at(list, (slot & k_offset_mask) - 1).name, name))
      return i;
  }
}

// Indexes every entry by name in listing order, keeping the first of each name; false when
// memory ran out.
bool index_names(PaletteList& list) {
  // At most two thirds full, so that a probe seldom passes more than a few slots.
  std::size_t capacity = 1024;
  while (capacity / 3 * 2 < list.count) {
    if (capacity > SIZE_MAX / 2 / sizeof *list.by_name) return false;
    capacity *= 2;
  }
  list.by_name =
      static_cast<std::uint64_t*>(common::allocate_table(capacity, sizeof *list.by_name));
  if (list.by_name == nullptr) return false;
  list.by_name_capacity = capacity;

  // The slots are read in a random order: ask for each one well before it is needed.
  constexpr std::size_t k_ahead = 16;
  std::uint64_t hashes[k_ahead];
  std::size_t ahead = 0;
  for (std::size_t i = 0; i < k_ahead && ahead < list.size; ++i) {
    const PaletteEntry entry = palette_at(list, ahead);
    hashes[i] = folded_hash(entry.name);
    __builtin_prefetch(&list.by_name[hashes[i] & (capacity - 1)]);
    ahead = entry.next;
  }
  std::size_t ring = 0;
  for (std::size_t offset = 0; offset < list.size;) {
    const PaletteEntry entry = palette_at(list, offset);
    const std::uint64_t hash = hashes[ring];
    if (ahead < list.size) {
      const PaletteEntry later = palette_at(list, ahead);
      hashes[ring] = folded_hash(later.name);
      __builtin_prefetch(&list.by_name[hashes[ring] & (capacity - 1)]);
      ahead = later.next;
    }
    ring = (ring + 1) % k_ahead;
    std::uint64_t& slot = list.by_name[probe(list, entry.name, hash, hash & (capacity - 1))];
    if (slot == 0) {
      slot = tag_of(hash) | (offset + 1);
      ++list.name_count;
    }
    offset = entry.next;
  }
  return true;
}

// Eight bytes of `name` from `offset` on, zeros past its end, for comparing keys.
std::uint64_t key_bytes(std::string_view name, std::size_t offset) {
  std::uint64_t key = 0;
  if (offset < name.size())
    std::memcpy(&key, name.data() + offset, std::min<std::size_t>(8, name.size() - offset));
  return key;
}

// Appends the record of `path`, lower-cased, read from listing line `line`, and places it in a
// group; false when memory ran out.
bool append_palette(PaletteList& list, std::string_view path, std::size_t line) {
  const std::size_t size = 1 + common::base128_size(path.size()) + path.size() + k_line_size;
  // Every offset plus one must fit the 40 bits of a slot.
  if (list.size >= k_offset_mask) return false;
  if (size > list.capacity - list.size) {
    std::size_t capacity = list.capacity == 0 ? k_first_records_capacity : list.capacity;
    while (size > capacity - list.size) {
      if (capacity > SIZE_MAX / 2) return false;
      capacity *= 2;
    }
    auto* records = static_cast<char*>(common::reallocate_memory(list.records, capacity));
    if (records == nullptr) return false;
    list.records = records;
    list.capacity = capacity;
  }
  const std::size_t offset = list.size;
  char* record = list.records + offset;
  char* name = common::write_base128(record + 1, path.size());
  common::copy_lower_cased(name, path);
  common::write_fixed_40(name + path.size(), line);
  list.size += size;
  ++list.count;

  const std::uint64_t key = key_bytes({name, path.size()}, k_group_key_offset);
  const bool new_group = list.head_count == 0 || list.group_key != key;
  *record = new_group ? k_group_head : 0;
  list.group_key = key;
  list.head_count += new_group;
  return true;
}

} // namespace

PaletteEntry palette_at(const PaletteList& list, std::size_t offset) {
  char* flags = list.records + offset;
  std::size_t length;
  const char* name = common::read_base128(flags + 1, length);
  const std::size_t start = static_cast<std::size_t>(name - list.records);
  return {flags, {name, length}, start + length + k_line_size};
}

StageFailure load_palette_list(common::LineReader& reader, TintRun& run) {
  std::string_view line;
  std::size_t number = 0;
  common::ReadStatus status;
  while ((status = read_line(reader, line)) == common::ReadStatus::Line) {
    ++number;
    const std::string_view path = common::up_to_line_end(line);
    if (path.size() < k_shortest_path) continue;
    if (!append_palette(run.palettes, path, number)) return StageFailure::EntryMemory;
  }
  if (status == common::ReadStatus::OutOfMemory) return StageFailure::NameMemory;
  if (status == common::ReadStatus::ReadFailed) return StageFailure::ReadFailed;
  if (!index_names(run.palettes)) return StageFailure::EntryMemory;
  return StageFailure::None;
}

void find_palettes(const PaletteList& list, const std::string_view* names, std::size_t count,
                   char** flags) {
  if (list.name_count == 0) {
    for (std::size_t i = 0; i < count; ++i) flags[i] = nullptr;
    return;
  }
  // Three passes over a batch, each of which reads what the one before asked for: the home
  // slots, then the records that the slots point to, then the names themselves.
  constexpr std::size_t k_batch = 32;
  const std::size_t mask = list.by_name_capacity - 1;
  std::uint64_t hashes[k_batch];
  std::size_t slots[k_batch];
  for (std::size_t start = 0; start < count; start += k_batch) {
    const std::size_t batch = count - start < k_batch ? count - start : k_batch;
    const std::string_view* batch_names = names + start;
    for (std::size_t i = 0; i < batch; ++i) {
      hashes[i] = folded_hash(batch_names[i]);
      __builtin_prefetch(&list.by_name[hashes[i] & mask]);
    }
    for (std::size_t i = 0; i < batch; ++i) {
      std::size_t s = hashes[i] & mask;
      while (list.by_name[s] != 0 && tag_of(list.by_name[s]) != tag_of(hashes[i]))
        s = (s + 1) & mask;
      slots[i] = s;
      if (list.by_name[s] != 0)
        __builtin_prefetch(list.records + (list.by_name[s] & k_offset_mask));
    }
    for (std::size_t i = 0; i < batch; ++i) {
      const std::uint64_t slot = list.by_name[probe(list, batch_names[i], hashes[i], slots[i])];
      flags[start + i] = slot == 0 ? nullptr : list.records + (slot & k_offset_mask) - 1;
    }
  }
}

void release_tint_run(TintRun& run) {
  common::release_memory(run.palettes.records);
  common::release_memory(run.palettes.by_name);
  run = TintRun{};
}

} // namespace tintaudit
