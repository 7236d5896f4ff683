#include "palette_list.h"

#include "ascii.h"
#include "exit_codes.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t k_shortest_path = 15;
constexpr std::size_t k_group_key_offset = 8;

// The same for every spelling of a name that differs only in the case of A to Z.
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

std::uint64_t folded_hash(std::string_view text) {
  std::uint64_t hash = 0x9e3779b97f4a7c15u ^ text.size();
  const char* p = text.data();
  std::size_t left = text.size();
  std::uint64_t word;
  for (; left >= 8; p += 8, left -= 8) {
    std::memcpy(&word, p, 8);
    hash = mix_in(hash, lower_cased_word(word));
  }
  word = 0;
  std::memcpy(&word, p, left);
  return finish_hash(mix_in(hash, lower_cased_word(word)));
}

NameSlot& slot_of(const PaletteList& list, std::string_view name, std::uint64_t hash) {
  const std::size_t mask = list.by_name_capacity - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    NameSlot& slot = list.by_name[i];
    if (slot.entry == nullptr ||
        (slot.hash == hash && equal_ignoring_case({slot.entry->name, slot.entry->length}, name)))
      return slot;
  }
}

std::string_view name_of(const PaletteEntry* entry) {
  return {entry->name, entry->length};
}

// Indexes every entry by name in listing order, keeping the first of each name; false when
// memory ran out.
bool index_names(PaletteList& list) {
  // At most two thirds full, so that a probe seldom passes more than a few slots.
  std::size_t capacity = 1024;
  while (capacity / 3 * 2 < list.count) {
    if (capacity > SIZE_MAX / 2 / sizeof(NameSlot)) return false;
    capacity *= 2;
  }
  list.by_name = static_cast<NameSlot*>(allocate_zeroed(capacity, sizeof(NameSlot)));
  if (list.by_name == nullptr) return false;
  list.by_name_capacity = capacity;

  // The slots are read in a random order: ask for each one well before it is needed.
  constexpr std::size_t k_ahead = 16;
  std::uint64_t hashes[k_ahead];
  const PaletteEntry* ahead = list.first;
  for (std::size_t i = 0; i < k_ahead && ahead != nullptr; ++i, ahead = ahead->next) {
    hashes[i] = folded_hash(name_of(ahead));
    __builtin_prefetch(&list.by_name[hashes[i] & (capacity - 1)]);
  }
  std::size_t ring = 0;
  for (PaletteEntry* entry = list.first; entry != nullptr; entry = entry->next) {
    const std::uint64_t hash = hashes[ring];
    if (ahead != nullptr) {
      hashes[ring] = folded_hash(name_of(ahead));
      __builtin_prefetch(&list.by_name[hashes[ring] & (capacity - 1)]);
      ahead = ahead->next;
    }
    ring = (ring + 1) % k_ahead;
    NameSlot& slot = slot_of(list, name_of(entry), hash);
    if (slot.entry != nullptr) continue;
    slot = {hash, entry};
    ++list.name_count;
  }
  return true;
}

bool add_group_head(PaletteList& list, PaletteEntry* head, std::uint64_t key) {
  if (list.head_count == list.heads_capacity) {
    const std::size_t capacity = list.heads_capacity == 0 ? 256 : list.heads_capacity * 2;
    if (capacity > SIZE_MAX / sizeof(GroupHead)) return false;
    auto* heads =
        static_cast<GroupHead*>(reallocate_memory(list.heads, capacity * sizeof(GroupHead)));
    if (heads == nullptr) return false;
    list.heads = heads;
    list.heads_capacity = capacity;
  }
  list.heads[list.head_count++] = {key, big_endian_bytes(name_of(head), k_group_key_offset + 8),
                                   head};
  return true;
}

// Appends `entry` and places it in a group; false when memory ran out.
bool append_palette(PaletteList& list, PaletteEntry* entry) {
  const std::uint64_t key = big_endian_bytes(name_of(entry), k_group_key_offset);
  const bool new_group = list.head_count == 0 || list.heads[list.head_count - 1].key != key;
  if (new_group && !add_group_head(list, entry, key)) return false;
  if (list.first == nullptr) {
    list.first = entry;
  } else {
    list.last->next = entry;
    if (new_group) list.heads[list.head_count - 2].head->next_group = entry;
  }
  list.last = entry;
  ++list.count;
  return true;
}

} // namespace

void load_palette_list(LineReader& reader, TintRun& run) {
  std::string_view line;
  ReadStatus status;
  while ((status = read_line(reader, line)) == ReadStatus::Line) {
    const std::string_view path = up_to_line_end(line);
    if (path.size() < k_shortest_path) continue;
    auto* entry = static_cast<PaletteEntry*>(
        arena_allocate(run.arena, sizeof(PaletteEntry), alignof(PaletteEntry)));
    if (entry == nullptr) end_for_memory(run, k_exit_list_memory);
    auto* name = static_cast<char*>(arena_allocate(run.arena, path.size() + 1, 1));
    if (name == nullptr) end_for_memory(run, k_exit_name_memory);
    copy_lower_cased(name, path);
    name[path.size()] = '\0';
    *entry = PaletteEntry{name, path.size(), 'N', nullptr, nullptr};
    if (!append_palette(run.palettes, entry)) end_for_memory(run, k_exit_list_memory);
  }
  if (status == ReadStatus::OutOfMemory) end_for_memory(run, k_exit_name_memory);
  if (!index_names(run.palettes)) end_for_memory(run, k_exit_list_memory);
}

std::uint64_t big_endian_bytes(std::string_view text, std::size_t offset) {
  std::uint64_t number = 0;
  for (std::size_t i = offset; i < offset + 8; ++i)
    number = number << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
  return number;
}

PaletteEntry* find_palette(const PaletteList& list, std::string_view name) {
  if (list.name_count == 0) return nullptr;
  return slot_of(list, name, folded_hash(name)).entry;
}

void release_tint_run(TintRun& run) {
  release_memory(run.palettes.by_name);
  release_memory(run.palettes.heads);
  release_arena(run.arena);
  run = TintRun{};
}

void end_for_memory(TintRun& run, int code) {
  write_text(*run.out, code == k_exit_list_memory
                           ? "Space could not be allocated for file list.\n"
                           : "Space could not be allocated for file name.\n");
  end_run(*run.out, code);
}
