#include "dir1_check.h"

#include "ascii.h"
#include "exit_codes.h"
#include "memory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t k_folder_offset = 8;
constexpr std::size_t k_lookup_batch = 32;
// A binary search over the head keys costs about 16 reads of them, and a set of the folder-part
// starts of one length costs about one read of each key to make; the set of a length is made
// once the values of that length have cost as much in searches. At most four lengths get one,
// which bounds the memory that the sets can take.
constexpr std::size_t k_reads_per_search = 16;
constexpr std::size_t k_most_prefix_sets = 4;

// What follows the two keys of a head in its name.
std::string_view after_keys(const PaletteList& list, const GroupHead& head) {
  const std::string_view name = palette_at(list, head.offset).name;
  return name.size() <= k_folder_offset + k_keys_size ? std::string_view{}
                                                      : name.substr(k_folder_offset + k_keys_size);
}

// A dir1 value cut up as a head is: two keys of its first 16 bytes lower-cased, then the rest
// as written.
struct ValueKeys {
  FolderKeys keys;
  std::string_view rest;
  std::size_t length;
};

// A blank, a line end or ';': the bytes below 64 that end a value, as bits of one mask.
bool is_value_terminator(char c) {
  constexpr std::uint64_t terminators = std::uint64_t{1} << '\t' | std::uint64_t{1} << '\n' |
                                        std::uint64_t{1} << '\r' | std::uint64_t{1} << ' ' |
                                        std::uint64_t{1} << ';';
  const auto byte = static_cast<unsigned char>(c);
  return byte < 64 && (terminators >> byte & 1) != 0;
}

std::size_t skip_blanks(std::string_view line, std::size_t i) {
  while (i < line.size() && is_blank(line[i])) ++i;
  return i;
}

// Orders a head's folder part against the lower-cased value over the value's length, bytes
// unsigned: negative when the head sorts first, 0 when it begins with the value.
int compare_with_value(std::string_view folder, std::string_view value) {
  const std::size_t common = std::min(folder.size(), value.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto a = static_cast<unsigned char>(folder[i]);
    const auto b = static_cast<unsigned char>(to_lower_ascii(value[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return folder.size() < value.size() ? -1 : 0;
}

void write_lower_cased(Output& out, std::string_view text) {
  char folded[256];
  while (!text.empty()) {
    const std::size_t part = std::min(text.size(), sizeof folded);
    for (std::size_t i = 0; i < part; ++i) folded[i] = to_lower_ascii(text[i]);
    write_text(out, {folded, part});
    text.remove_prefix(part);
  }
}

ValueKeys keys_of_value(std::string_view value) {
  char bytes[k_keys_size] = {};
  const std::size_t key_bytes = std::min(value.size(), k_keys_size);
  std::memcpy(bytes, value.data(), key_bytes);
  for (std::size_t i = 0; i < k_keys_size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    word = lower_cased_word(word);
    std::memcpy(bytes + i, &word, 8);
  }
  const std::string_view folded(bytes, k_keys_size);
  return {{big_endian_bytes(folded, 0), big_endian_bytes(folded, 8)},
          value.substr(key_bytes),
          value.size()};
}

bool keys_before(const FolderKeys& a, const FolderKeys& b) {
  return (a.key < b.key) | ((a.key == b.key) & (a.next_key < b.next_key));
}

bool same_keys(const FolderKeys& a, const FolderKeys& b) {
  return a.key == b.key && a.next_key == b.next_key;
}

// The top `bytes` bytes of a key (at most 8).
std::uint64_t top_bytes(std::size_t bytes) {
  return bytes >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (8 * bytes));
}

// The first `length` bytes (1 to 16) of a folder part, from its keys.
FolderKeys start_of(const FolderKeys& keys, std::size_t length) {
  if (length <= 8) return {keys.key & top_bytes(length), 0};
  return {keys.key, keys.next_key & top_bytes(length - 8)};
}

std::size_t hash_of(const FolderKeys& keys) {
  std::uint64_t hash = keys.key * 0x9e3779b97f4a7c15u + keys.next_key;
  hash = (hash ^ (hash >> 31)) * 0xbf58476d1ce4e5b9u;
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

// The distinct head keys, sorted; false when memory ran out.
bool gather_keys(PaletteList& list) {
  FolderIndex& index = list.folders;
  index.ready = true;
  if (list.head_count == 0) return true;
  index.keys = static_cast<FolderKeys*>(allocate_memory(list.head_count * sizeof(FolderKeys)));
  if (index.keys == nullptr) return false;
  for (std::size_t i = 0; i < list.head_count; ++i)
    index.keys[i] = {list.heads[i].key, list.heads[i].next_key};
  std::sort(index.keys, index.keys + list.head_count, keys_before);
  index.key_count = static_cast<std::size_t>(
      std::unique(index.keys, index.keys + list.head_count, same_keys) - index.keys);
  return true;
}

// Sorts the heads by whole folder part and drops heads of the same name.
void sort_heads(PaletteList& list) {
  GroupHead* const begin = list.heads;
  GroupHead* const end = begin + list.head_count;
  const auto before = [&list](const GroupHead& a, const GroupHead& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.next_key != b.next_key) return a.next_key < b.next_key;
    return after_keys(list, a) < after_keys(list, b);
  };
  std::sort(begin, end, before);
  list.head_count = static_cast<std::size_t>(
      std::unique(begin, end,
                  [&](const GroupHead& a, const GroupHead& b) { return !before(a, b); }) -
      begin);
  list.folders.heads_sorted = true;
}

// From `slot` on, the slot of `set` that holds `start`, or the empty slot where it belongs.
std::size_t slot_of(const PrefixSet& set, const FolderKeys& start, std::size_t slot) {
  while (set.slots[slot].key != 0 && !same_keys(set.slots[slot], start))
    slot = (slot + 1) & (set.capacity - 1);
  return slot;
}

// Makes the set of the folder-part starts of `length` bytes; false when memory ran out.
bool make_prefix_set(FolderIndex& index, std::size_t length) {
  // Sorted keys give sorted starts, so equal starts stand together.
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < index.key_count; ++i)
    if (i == 0 || !same_keys(start_of(index.keys[i], length), start_of(index.keys[i - 1], length)))
      ++distinct;
  std::size_t capacity = 16;
  while (capacity < 2 * distinct) capacity *= 2;
  PrefixSet& set = index.prefixes[length];
  set.slots = static_cast<FolderKeys*>(allocate_zeroed(capacity, sizeof(FolderKeys)));
  if (set.slots == nullptr) return false;
  set.capacity = capacity;
  ++index.prefix_sets;
  for (std::size_t i = 0; i < index.key_count; ++i) {
    const FolderKeys start = start_of(index.keys[i], length);
    set.slots[slot_of(set, start, hash_of(start) & (capacity - 1))] = start;
  }
  return true;
}

// The values whose sets exist; a folder part's first byte is never 0, so neither is a start's.
void find_in_prefix_sets(const FolderIndex& index, const ValueKeys* values, std::size_t count,
                         bool* found) {
  std::size_t slots[k_lookup_batch];
  for (std::size_t i = 0; i < count; ++i) {
    const PrefixSet& set = index.prefixes[values[i].length];
    slots[i] = hash_of(values[i].keys) & (set.capacity - 1);
    __builtin_prefetch(&set.slots[slots[i]]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const PrefixSet& set = index.prefixes[values[i].length];
    found[i] = set.slots[slot_of(set, values[i].keys, slots[i])].key != 0;
  }
}

// Values of at most 16 bytes, whose keys alone decide: the binary searches of a batch go down
// the distinct head keys side by side and without branches, so that their reads overlap.
void search_keys(const FolderIndex& index, const ValueKeys* values, std::size_t count,
                 bool* found) {
  const FolderKeys* base[k_lookup_batch];
  for (std::size_t i = 0; i < count; ++i) base[i] = index.keys;
  for (std::size_t n = index.key_count; n > 1;) {
    const std::size_t half = n / 2;
    for (std::size_t i = 0; i < count; ++i)
      base[i] += half & (std::size_t{0} - keys_before(base[i][half], values[i].keys));
    n -= half;
  }
  // Each base is now the last key before its value, or the first key of all.
  const FolderKeys* const end = index.keys + index.key_count;
  for (std::size_t i = 0; i < count; ++i) {
    const FolderKeys* bound = base[i] + keys_before(*base[i], values[i].keys);
    found[i] = bound != end && same_keys(start_of(*bound, values[i].length), values[i].keys);
  }
}

// A value longer than the keys, by a binary search over the heads by whole folder part.
bool names_folder(PaletteList& list, const ValueKeys& value) {
  if (!list.folders.heads_sorted) sort_heads(list);
  const GroupHead* const begin = list.heads;
  const GroupHead* const end = begin + list.head_count;
  const GroupHead* const bound =
      std::lower_bound(begin, end, value, [&list](const GroupHead& head, const ValueKeys& v) {
        if (!same_keys({head.key, head.next_key}, v.keys))
          return keys_before({head.key, head.next_key}, v.keys);
        return compare_with_value(after_keys(list, head), v.rest) < 0;
      });
  return bound != end && same_keys({bound->key, bound->next_key}, value.keys) &&
         compare_with_value(after_keys(list, *bound), value.rest) == 0;
}

// For each value, whether some group head's name from position 8 on begins with it; false
// when memory ran out. In folder-part order every head that begins with a value stands at the
// value's lower bound, and for a value of at most 16 bytes the keys alone decide.
bool find_palette_folders(PaletteList& list, const std::string_view* values, std::size_t count,
                          bool* found) {
  FolderIndex& index = list.folders;
  if (!index.ready && !gather_keys(list)) return false;
  if (index.key_count == 0) {
    std::fill(found, found + count, false);
    return true;
  }
  ValueKeys in_sets[k_lookup_batch], searched[k_lookup_batch];
  std::size_t set_positions[k_lookup_batch], search_positions[k_lookup_batch];
  bool set_found[k_lookup_batch], search_found[k_lookup_batch];
  for (std::size_t start = 0; start < count; start += k_lookup_batch) {
    const std::size_t batch = std::min(count - start, k_lookup_batch);
    std::size_t set_count = 0, search_count = 0;
    for (std::size_t i = start; i < start + batch; ++i) {
      const ValueKeys value = keys_of_value(values[i]);
      if (value.length > k_keys_size) {
        found[i] = names_folder(list, value);
        continue;
      }
      if (index.prefixes[value.length].slots == nullptr &&
          ++index.lookups[value.length] * k_reads_per_search >= index.key_count &&
          index.prefix_sets < k_most_prefix_sets && !make_prefix_set(index, value.length))
        return false;
      if (index.prefixes[value.length].slots != nullptr) {
        in_sets[set_count] = value;
        set_positions[set_count++] = i;
      } else {
        searched[search_count] = value;
        search_positions[search_count++] = i;
      }
    }
    find_in_prefix_sets(index, in_sets, set_count, set_found);
    for (std::size_t i = 0; i < set_count; ++i) found[set_positions[i]] = set_found[i];
    search_keys(index, searched, search_count, search_found);
    for (std::size_t i = 0; i < search_count; ++i) found[search_positions[i]] = search_found[i];
  }
  return true;
}

} // namespace

std::string_view find_dir1_value(std::string_view line) {
  std::size_t i = skip_blanks(line, 0);
  if (line.substr(i, 4) != "dir1") return {};
  i = skip_blanks(line, i + 4);
  if (i >= line.size() || line[i] != '=') return {};
  const std::size_t start = skip_blanks(line, i + 1);
  std::size_t end = start;
  while (end < line.size() && !is_value_terminator(line[end])) ++end;
  return line.substr(start, end - start);
}

void check_dir1_settings(LineReader& reader, TintRun& run) {
  constexpr std::size_t k_batch = 64;
  std::string_view lines[k_batch];
  std::string_view values[k_batch];
  bool found[k_batch];
  ReadStatus status;
  while (std::size_t count = read_lines(reader, lines, k_batch, status)) {
    std::size_t settings = 0;
    for (std::size_t i = 0; i < count; ++i) {
      values[settings] = find_dir1_value(lines[i]);
      if (!values[settings].empty()) ++settings;
    }
    if (!find_palette_folders(run.palettes, values, settings, found))
      end_for_memory(run, k_exit_list_memory);
    for (std::size_t i = 0; i < settings; ++i) {
      if (found[i]) continue;
      write_text(*run.out, "***** Error: \".ani\" dir1 setting of ");
      write_lower_cased(*run.out, values[i]);
      write_text(*run.out, " is not in ztd.\n");
    }
  }
  if (status == ReadStatus::OutOfMemory) end_for_memory(run, k_exit_name_memory);
}
