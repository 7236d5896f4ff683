#include "palette_list.h"

#include "ascii.h"
#include "exit_codes.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t k_shortest_path = 15;
constexpr std::size_t k_group_key_offset = 8;
constexpr std::size_t k_group_key_size = 8;

// FNV-1a over the lower-cased bytes, so that names differing only in case meet.
std::uint64_t folded_hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : text)
    hash = (hash ^ static_cast<unsigned char>(to_lower_ascii(c))) * 0x100000001b3u;
  return hash;
}

std::size_t slot_of(const PaletteList& list, std::string_view name) {
  const std::size_t mask = list.by_name_capacity - 1;
  std::size_t i = folded_hash(name) & mask;
  for (; list.by_name[i] != nullptr; i = (i + 1) & mask) {
    const PaletteEntry* entry = list.by_name[i];
    if (equal_ignoring_case({entry->name, entry->length}, name)) break;
  }
  return i;
}

bool grow_name_index(PaletteList& list) {
  if ((list.entry_count + 1) * 2 <= list.by_name_capacity) return true;
  const std::size_t capacity = list.by_name_capacity == 0 ? 1024 : list.by_name_capacity * 2;
  if (capacity > SIZE_MAX / sizeof(PaletteEntry*)) return false;
  auto** slots = static_cast<PaletteEntry**>(allocate_memory(capacity * sizeof(PaletteEntry*)));
  if (slots == nullptr) return false;
  std::memset(slots, 0, capacity * sizeof(PaletteEntry*));
  PaletteEntry** old_slots = list.by_name;
  const std::size_t old_capacity = list.by_name_capacity;
  list.by_name = slots;
  list.by_name_capacity = capacity;
  for (std::size_t i = 0; i < old_capacity; ++i)
    if (PaletteEntry* entry = old_slots[i])
      list.by_name[slot_of(list, {entry->name, entry->length})] = entry;
  release_memory(old_slots);
  return true;
}

bool add_group_head(PaletteList& list, PaletteEntry* head) {
  if (list.head_count == list.heads_capacity) {
    const std::size_t capacity = list.heads_capacity == 0 ? 256 : list.heads_capacity * 2;
    if (capacity > SIZE_MAX / sizeof(PaletteEntry*)) return false;
    auto** heads = static_cast<PaletteEntry**>(
        reallocate_memory(list.heads, capacity * sizeof(PaletteEntry*)));
    if (heads == nullptr) return false;
    list.heads = heads;
    list.heads_capacity = capacity;
  }
  list.heads[list.head_count++] = head;
  return true;
}

bool same_group(const PaletteEntry* head, const PaletteEntry* entry) {
  return std::memcmp(head->name + k_group_key_offset, entry->name + k_group_key_offset,
                     k_group_key_size) == 0;
}

// Appends `entry`, places it in a group and indexes its name; false when memory ran out.
bool append_palette(PaletteList& list, PaletteEntry* entry) {
  if (!grow_name_index(list)) return false;
  const bool new_group = list.group_head == nullptr || !same_group(list.group_head, entry);
  if (new_group && !add_group_head(list, entry)) return false;
  if (list.first == nullptr) {
    list.first = entry;
  } else {
    list.last->next = entry;
    if (new_group) list.group_head->next_group = entry;
  }
  if (new_group) list.group_head = entry;
  list.last = entry;
  const std::size_t slot = slot_of(list, {entry->name, entry->length});
  if (list.by_name[slot] == nullptr) {
    list.by_name[slot] = entry;
    ++list.entry_count;
  }
  return true;
}

} // namespace

void load_palette_list(LineReader& reader, TintRun& run) {
  std::string_view line;
  ReadStatus status;
  while ((status = read_line(reader, line)) == ReadStatus::Line) {
    const std::string_view path = line.substr(0, line.find_first_of("\r\n"));
    if (path.size() < k_shortest_path) continue;
    auto* entry = static_cast<PaletteEntry*>(arena_allocate(run.arena, sizeof(PaletteEntry)));
    if (entry == nullptr) end_for_memory(run, k_exit_list_memory);
    auto* name = static_cast<char*>(arena_allocate(run.arena, path.size() + 1));
    if (name == nullptr) end_for_memory(run, k_exit_name_memory);
    for (std::size_t i = 0; i < path.size(); ++i) name[i] = to_lower_ascii(path[i]);
    name[path.size()] = '\0';
    *entry = PaletteEntry{name, path.size(), 'N', nullptr, nullptr};
    if (!append_palette(run.palettes, entry)) end_for_memory(run, k_exit_list_memory);
  }
  if (status == ReadStatus::OutOfMemory) end_for_memory(run, k_exit_name_memory);
}

PaletteEntry* find_palette(const PaletteList& list, std::string_view name) {
  if (list.entry_count == 0) return nullptr;
  return list.by_name[slot_of(list, name)];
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
