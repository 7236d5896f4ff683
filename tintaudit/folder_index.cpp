#include "tintaudit/folder_index.h"

#include "common/hash.h"
#include "common/lookup_queue.h"
#include "common/memory.h"
#include "findings/grammar.h"

#include <algorithm>
#include <cstring>

namespace tintaudit {
namespace {

constexpr std::size_t k_search_batch = 32;
// A search costs about 16 reads of parts, and a set about one read of each part to make:
// the set of a length is made once the values of that length have cost as much in searches. At
// most four lengths get one.
constexpr std::size_t k_reads_per_search = 16;
constexpr std::size_t k_most_prefix_sets = 4;

// Eight bytes of `text` from `offset` on as a big-endian number, zeros past its end.
std::uint64_t big_endian_bytes(std::string_view text, std::size_t offset) {
  std::uint64_t number = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (offset <= text.size() && text.size() - offset >= 8) {
    std::memcpy(&number, text.data() + offset, 8);
    return __builtin_bswap64(number);
  }
#endif
  for (std::size_t i = offset; i < offset + 8; ++i)
    number = number << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
  return number;
}

FolderKey key_of(std::string_view text) {
  return {{big_endian_bytes(text, 0), big_endian_bytes(text, 8)},
          text.size() > k_folder_key_bytes ? text.substr(k_folder_key_bytes) : std::string_view{}};
}

bool same_numbers(const FolderNumbers& a, const FolderNumbers& b) {
  return a.high == b.high && a.low == b.low;
}

bool same_part(const FolderKey& a, const FolderKey& b) {
  return same_numbers(a.numbers, b.numbers) && a.rest == b.rest;
}

// Byte order of whole texts: a text that is the start of another sorts first. The numbers
// compare the first 16 bytes; a zero past a text's end sorts like a shorter text, and a folder
// part holds no zero byte.
bool before(const FolderKey& a, const FolderKey& b) {
  if (a.numbers.high != b.numbers.high) return a.numbers.high < b.numbers.high;
  if (a.numbers.low != b.numbers.low) return a.numbers.low < b.numbers.low;
  return a.rest < b.rest;
}

// Sorts the parts as `before` orders them: by their numbers first, without branches, then, when
// they are `whole`, each run of equal numbers by what follows them. Where many heads repeat a part,
// most comparisons of a sort in one pass would be between equal numbers, each a compare of the
// rests.
void sort_parts(FolderKey* begin, FolderKey* end, bool whole) {
  std::sort(begin, end, [](const FolderKey& a, const FolderKey& b) {
    return (a.numbers.high < b.numbers.high) |
           ((a.numbers.high == b.numbers.high) & (a.numbers.low < b.numbers.low));
  });
  for (FolderKey* run = begin; whole && run != end;) {
    FolderKey* after = run + 1;
    while (after != end && same_numbers(after->numbers, run->numbers)) ++after;
    if (after - run > 1)
      std::sort(run, after, [](const FolderKey& a, const FolderKey& b) { return a.rest < b.rest; });
    run = after;
  }
}

// Gathers the folder parts of the index's heads, sorted, each once: whole, or only their
// numbers, which are all that a value of up to 16 bytes compares. Numbers alone read no name
// past its first 16 bytes to sort or to drop a repeat, and where many heads repeat a part the
// searches then go over fewer parts, in less memory.
void gather_parts(const FolderIndex& index, bool whole) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < index.list->size;) {
    const common::Record entry = common::record_at(*index.list, offset);
    if (*entry.flags & index.head_flag) {
      FolderKey key = key_of(entry.name.substr(findings::k_animal_folder_offset));
      if (!whole) key.rest = {};
      index.parts[count++] = key;
    }
    offset = entry.next;
  }
  sort_parts(index.parts, index.parts + count, whole);
  index.count = static_cast<std::size_t>(std::unique(index.parts, index.parts + count, same_part) -
                                         index.parts);
  index.whole_parts = whole;
  index.gathered = true;
}

// `before` for a value of at most 16 bytes, without branches.
std::size_t numbers_before(const FolderNumbers& part, const FolderNumbers& value) {
  return (part.high < value.high) | ((part.high == value.high) & (part.low < value.low));
}

// The top `bytes` bytes of a number (0 to 8).
std::uint64_t top_bytes(std::size_t bytes) {
  return bytes == 0 ? 0 : bytes >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (8 * bytes));
}

// The first `length` bytes (at most 16) of numbers, zeros after them.
FolderNumbers start_of(const FolderNumbers& numbers, std::size_t length) {
  if (length <= 8) return {numbers.high & top_bytes(length), 0};
  return {numbers.high, numbers.low & top_bytes(length - 8)};
}

// True when numbers of a part begin with those of a value of `length` bytes, at most 16.
bool begins_with(const FolderNumbers& part, const FolderNumbers& value, std::size_t length) {
  return same_numbers(start_of(part, length), value);
}

// The home slot of `start` in a set of `capacity` slots, below 2^32: the hash's top 32 bits
// scaled to the capacity, so that a set need not be a power of two.
std::size_t home_slot(const FolderNumbers& start, std::size_t capacity) {
  const std::uint64_t hash =
      common::finish_hash(common::mix_in(common::mix_in(0, start.high), start.low));
  return static_cast<std::size_t>((hash >> 32) * capacity >> 32);
}

// From `slot` on, the slot of the set of `length` that holds the numbers that begin with
// `start`, or the empty slot where they belong.
std::size_t slot_of(const FolderIndex& index, std::size_t length, const FolderNumbers& start,
                    std::size_t slot) {
  const PrefixSet& set = index.prefixes[length];
  for (;; slot = slot + 1 == set.capacity ? 0 : slot + 1) {
    const std::uint32_t held = set.slots[slot];
    if (held == 0 || begins_with(index.parts[held - 1].numbers, start, length)) return slot;
  }
}

// Makes the set of the parts' starts of `length` bytes; with no memory for it, the values of
// that length are searched for as before.
void make_prefix_set(const FolderIndex& index, std::size_t length) {
  PrefixSet& set = index.prefixes[length];
  set.tried = true;
  // A slot holds a position plus one in 32 bits, and a home slot takes a capacity below 2^32.
  if (index.count >= UINT32_MAX / 2) return;
  // Sorted parts give sorted starts, so equal starts stand together.
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < index.count; ++i)
    distinct += i == 0 || !same_numbers(start_of(index.parts[i].numbers, length),
                                        start_of(index.parts[i - 1].numbers, length));
  // At most half full, so that a probe seldom passes more than a slot or two.
  const std::size_t capacity = 2 * distinct;
  set.slots = static_cast<std::uint32_t*>(common::allocate_table(capacity, sizeof *set.slots));
  if (set.slots == nullptr) return;
  set.capacity = capacity;
  ++index.prefix_sets;
  for (std::size_t i = 0; i < index.count; ++i) {
    const FolderNumbers start = start_of(index.parts[i].numbers, length);
    std::uint32_t& slot = set.slots[slot_of(index, length, start, home_slot(start, capacity))];
    if (slot == 0) slot = static_cast<std::uint32_t>(i + 1);
  }
}

// True when values of `length` bytes are to be found in the set of their length, which this
// makes when they have cost enough in searches.
bool in_prefix_set(const FolderIndex& index, std::size_t length) {
  if (index.prefixes[length].slots != nullptr) return true;
  if (length == 0 || index.prefixes[length].tried || index.prefix_sets == k_most_prefix_sets ||
      ++index.searches[length] * k_reads_per_search < index.count)
    return false;
  make_prefix_set(index, length);
  return index.prefixes[length].slots != nullptr;
}

// Gathers the parts again whole, for a value longer than 16 bytes, and makes again the sets
// that the parts by their numbers had: a set holds positions of parts.
void make_parts_whole(const FolderIndex& index) {
  gather_parts(index, true);
  for (std::size_t length = 0; length <= k_folder_key_bytes; ++length) {
    PrefixSet& set = index.prefixes[length];
    if (set.slots == nullptr) continue;
    common::release_memory(set.slots);
    set = PrefixSet{};
    --index.prefix_sets;
    make_prefix_set(index, length);
  }
}

// Gathers the parts before the first lookup, by their numbers, or whole for a batch that has a
// value longer than 16 bytes.
void ready_parts(const FolderIndex& index, bool longer_value) {
  if (index.parts == nullptr || index.whole_parts) return;
  if (longer_value) return make_parts_whole(index);
  if (!index.gathered) gather_parts(index, false);
}

// True when the part begins with the value of `length` bytes, more than 16.
bool begins_with(const FolderKey& part, const FolderKey& value) {
  return same_numbers(part.numbers, value.numbers) &&
         part.rest.substr(0, value.rest.size()) == value.rest;
}

// index_folders with the keepers of each part: the parts are sorted through their places in
// the list, so that each part's keepers go with it.
bool index_with_keepers(FolderIndex& index, const common::RecordList& list, char head_flag,
                        std::size_t head_count) {
  index.keepers =
      static_cast<std::size_t*>(common::allocate_memory(2 * head_count * sizeof(std::size_t)));
  std::size_t* order =
      static_cast<std::size_t*>(common::allocate_memory(head_count * sizeof(std::size_t)));
  FolderKey* listed =
      static_cast<FolderKey*>(common::allocate_memory(head_count * sizeof(FolderKey)));
  std::size_t* offsets =
      static_cast<std::size_t*>(common::allocate_memory(2 * head_count * sizeof(std::size_t)));
  const bool held =
      index.keepers != nullptr && order != nullptr && listed != nullptr && offsets != nullptr;
  if (held) {
    std::size_t previous = 0;
    for (std::size_t offset = 0; offset < list.size;) {
      const common::Record entry = common::record_at(list, offset);
      if (*entry.flags & head_flag) {
        offsets[2 * index.count] = offset;
        offsets[2 * index.count + 1] = previous;
        order[index.count] = index.count;
        listed[index.count++] = key_of(entry.name.substr(findings::k_animal_folder_offset));
      }
      previous = offset;
      offset = entry.next;
    }
    std::sort(order, order + index.count,
              [&](std::size_t a, std::size_t b) { return before(listed[a], listed[b]); });
    for (std::size_t i = 0; i < index.count; ++i) {
      index.parts[i] = listed[order[i]];
      index.keepers[2 * i] = offsets[2 * order[i]];
      index.keepers[2 * i + 1] = offsets[2 * order[i] + 1];
    }
  }
  common::release_memory(order);
  common::release_memory(listed);
  common::release_memory(offsets);
  if (!held) release_folder_index(index);
  return held;
}

} // namespace

bool index_folders(FolderIndex& index, const common::RecordList& list, char head_flag,
                   std::size_t head_count, bool with_keepers) {
  release_folder_index(index);
  if (head_count == 0) return true;
  index.parts = static_cast<FolderKey*>(common::allocate_memory(head_count * sizeof(FolderKey)));
  if (index.parts == nullptr) return false;
  index.list = &list;
  index.head_flag = head_flag;
  if (with_keepers) {
    index.whole_parts = true;
    index.gathered = true;
    return index_with_keepers(index, list, head_flag, head_count);
  }
  return true;
}

void find_folders(const FolderIndex& index, const std::string_view* values, std::size_t count,
                  bool* found) {
  FolderNumbers keys[k_search_batch];
  const FolderKey* base[k_search_batch];
  FolderNumbers set_keys[k_search_batch];
  std::size_t slots[k_search_batch];
  for (std::size_t start = 0; start < count; start += k_search_batch) {
    const std::size_t batch = std::min(count - start, k_search_batch);
    bool longer_value = false;
    for (std::size_t i = start; i < start + batch; ++i)
      longer_value |= values[i].size() > k_folder_key_bytes;
    ready_parts(index, longer_value);
    if (index.count == 0) {
      std::fill(found + start, found + start + batch, false);
      continue;
    }
    const FolderKey* const end = index.parts + index.count;
    // A value longer than the numbers needs its rest compared: it is searched by itself.
    std::size_t searched = 0, hashed = 0;
    std::size_t positions[k_search_batch], set_positions[k_search_batch];
    for (std::size_t i = start; i < start + batch; ++i) {
      const FolderKey key = key_of(values[i]);
      const std::size_t length = values[i].size();
      if (length > k_folder_key_bytes) {
        const FolderKey* bound =
            std::lower_bound(static_cast<const FolderKey*>(index.parts), end, key, before);
        found[i] = bound != end && begins_with(*bound, key);
      } else if (in_prefix_set(index, length)) {
        const PrefixSet& set = index.prefixes[length];
        slots[hashed] = home_slot(key.numbers, set.capacity);
        __builtin_prefetch(&set.slots[slots[hashed]]);
        set_keys[hashed] = key.numbers;
        set_positions[hashed++] = i;
      } else {
        keys[searched] = key.numbers;
        positions[searched] = i;
        base[searched++] = index.parts;
      }
    }
    // The home slots were asked for; ask for the parts that they point to, then compare.
    for (std::size_t h = 0; h < hashed; ++h) {
      const std::uint32_t held = index.prefixes[values[set_positions[h]].size()].slots[slots[h]];
      if (held != 0) __builtin_prefetch(&index.parts[held - 1]);
    }
    for (std::size_t h = 0; h < hashed; ++h) {
      const std::size_t i = set_positions[h];
      const PrefixSet& set = index.prefixes[values[i].size()];
      found[i] = set.slots[slot_of(index, values[i].size(), set_keys[h], slots[h])] != 0;
    }
    // Binary searches without branches on the data, whose reads overlap; for a value of up to
    // 16 bytes the numbers alone decide the order.
    for (std::size_t n = index.count; n > 1;) {
      const std::size_t half = n / 2;
      for (std::size_t s = 0; s < searched; ++s)
        base[s] += half & (std::size_t{0} - numbers_before(base[s][half].numbers, keys[s]));
      n -= half;
    }
    for (std::size_t s = 0; s < searched; ++s) {
      // Each base is now the last part before its value, or the first of all.
      const FolderKey* bound = base[s] + numbers_before(base[s]->numbers, keys[s]);
      const std::size_t i = positions[s];
      found[i] = bound != end && begins_with(bound->numbers, keys[s], values[i].size());
    }
  }
}

void FolderIndex::find(const std::string_view* values, std::size_t count, bool* found) {
  find_folders(*this, values, count, found);
}

bool find_folder_keepers(const FolderIndex& index, std::string_view value, std::size_t keepers[2]) {
  if (index.keepers == nullptr || value.empty()) return false;
  const FolderKey* const end = index.parts + index.count;
  const FolderKey key = key_of(value);
  const FolderKey* bound =
      std::lower_bound(static_cast<const FolderKey*>(index.parts), end, key, before);
  if (bound == end) return false;
  const bool found = value.size() > k_folder_key_bytes
                         ? begins_with(*bound, key)
                         : begins_with(bound->numbers, key.numbers, value.size());
  if (!found) return false;
  const std::size_t part = static_cast<std::size_t>(bound - index.parts);
  keepers[0] = index.keepers[2 * part];
  keepers[1] = index.keepers[2 * part + 1];
  return true;
}

void release_folder_index(FolderIndex& index) {
  common::release_memory(index.parts);
  common::release_memory(index.keepers);
  for (PrefixSet& set : index.prefixes) common::release_memory(set.slots);
  index = FolderIndex{};
}

} // namespace tintaudit
