#include "common/record_list.h"

#include "common/ascii.h"
#include "common/hash.h"
#include "common/memory.h"

#include <cstring>

namespace common {
namespace {

constexpr std::size_t k_first_records_capacity = std::size_t{1} << 16;
constexpr int k_offset_bits = 40;
constexpr std::uint64_t k_offset_mask = (std::uint64_t{1} << k_offset_bits) - 1;

std::uint64_t tag_of(std::uint64_t hash) {
  return hash & ~k_offset_mask;
}

// The index's work is written once per kind of key, so that hashing and comparing a key
// compile to the kind's own code.
template <KeyKind kind> std::uint64_t hash_of(std::string_view key) {
  return kind == KeyKind::FoldedName ? folded_hash(key) : hash_bytes(key);
}

template <KeyKind kind> std::string_view key_of(const RecordList& list, const Record& record) {
  if (kind == KeyKind::Tag) return {record.tag, list.tag_size};
  return record.name;
}

// The hash of a record's own key. A stored name is lower-cased already, so folding it would
// change no byte: its bytes hash as its folded spellings do.
template <KeyKind kind> std::uint64_t hash_of_record(const RecordList& list, const Record& record) {
  return hash_bytes(key_of<kind>(list, record));
}

// True when `stored` equals `key` with every word of the key passed through `transform`,
// compared in whole words as hash_words reads them (the last one may overlap the one before).
template <typename Transform>
bool equal_words(std::string_view stored, std::string_view key, Transform transform) {
  const std::size_t size = key.size();
  if (stored.size() != size) return false;
  if (size < 8)
    return load_short_word(stored.data(), size) == transform(load_short_word(key.data(), size));
  for (std::size_t i = 0; i + 8 < size; i += 8)
    if (load_word(stored.data() + i) != transform(load_word(key.data() + i))) return false;
  return load_word(stored.data() + size - 8) == transform(load_word(key.data() + size - 8));
}

template <KeyKind kind>
bool matches(const RecordList& list, std::uint64_t slot, std::string_view key) {
  const Record record = record_at(list, (slot & k_offset_mask) - 1);
  // A stored name is lower-cased, so that a folded key equals it once its A to Z are folded.
  if (kind == KeyKind::FoldedName)
    return equal_words(record.name, key, [](std::uint64_t word) { return lower_cased_word(word); });
  return equal_words(key_of<kind>(list, record), key, [](std::uint64_t word) { return word; });
}

// From slot `i` on, the slot that holds `key`, or the empty slot where it belongs. The slots
// from the key's home slot up to `i` must hold neither.
template <KeyKind kind>
std::size_t probe(const RecordIndex& index, const RecordList& list, std::string_view key,
                  std::uint64_t hash, std::size_t i) {
  const std::size_t mask = index.capacity - 1;
  for (;; i = (i + 1) & mask) {
    const std::uint64_t slot = index.slots[i];
    if (slot == 0) return i;
    if (tag_of(slot) == tag_of(hash) && matches<kind>(list, slot, key)) return i;
  }
}

char* flags_in(const RecordList& list, std::uint64_t slot) {
  return slot == 0 ? nullptr : list.records + (slot & k_offset_mask) - 1;
}

template <KeyKind kind>
void insert_records(RecordIndex& index, const RecordList& list, char repeat_flag,
                    RepeatedKeys* repeats) {
  const std::size_t mask = index.capacity - 1;
  // The slots are read in a random order: ask for each one well before it is needed.
  constexpr std::size_t k_ahead = 16;
  std::uint64_t hashes[k_ahead];
  std::size_t ahead = 0;
  for (std::size_t i = 0; i < k_ahead && ahead < list.size; ++i) {
    const Record record = record_at(list, ahead);
    hashes[i] = hash_of_record<kind>(list, record);
    __builtin_prefetch(&index.slots[hashes[i] & mask]);
    ahead = record.next;
  }
  std::size_t ring = 0;
  for (std::size_t offset = 0; offset < list.size;) {
    const Record record = record_at(list, offset);
    const std::uint64_t hash = hashes[ring];
    if (ahead < list.size) {
      const Record later = record_at(list, ahead);
      hashes[ring] = hash_of_record<kind>(list, later);
      __builtin_prefetch(&index.slots[hashes[ring] & mask]);
      ahead = later.next;
    }
    ring = (ring + 1) % k_ahead;
    std::uint64_t& slot =
        index.slots[probe<kind>(index, list, key_of<kind>(list, record), hash, hash & mask)];
    if (slot == 0) {
      slot = tag_of(hash) | (offset + 1);
      ++index.count;
    } else {
      *record.flags |= repeat_flag;
      if (repeats != nullptr)
        repeats->repeated(record, record_at(list, (slot & k_offset_mask) - 1));
    }
    offset = record.next;
  }
}

template <KeyKind kind>
char* find_one(const RecordIndex& index, const RecordList& list, std::string_view key) {
  const std::uint64_t hash = hash_of<kind>(key);
  return flags_in(list,
                  index.slots[probe<kind>(index, list, key, hash, hash & (index.capacity - 1))]);
}

template <KeyKind kind>
void find_many(const RecordIndex& index, const RecordList& list, const std::string_view* keys,
               std::size_t count, char** found) {
  // Three passes over a batch, each of which reads what the one before asked for: the home
  // slots, then the records that the slots point to, then the keys themselves.
  constexpr std::size_t k_batch = 32;
  const std::size_t mask = index.capacity - 1;
  std::uint64_t hashes[k_batch];
  std::size_t slots[k_batch];
  for (std::size_t start = 0; start < count; start += k_batch) {
    const std::size_t batch = count - start < k_batch ? count - start : k_batch;
    const std::string_view* batch_keys = keys + start;
    for (std::size_t i = 0; i < batch; ++i) {
      hashes[i] = hash_of<kind>(batch_keys[i]);
      __builtin_prefetch(&index.slots[hashes[i] & mask]);
    }
    for (std::size_t i = 0; i < batch; ++i) {
      std::size_t s = hashes[i] & mask;
      while (index.slots[s] != 0 && tag_of(index.slots[s]) != tag_of(hashes[i])) s = (s + 1) & mask;
      slots[i] = s;
      if (index.slots[s] != 0) __builtin_prefetch(list.records + (index.slots[s] & k_offset_mask));
    }
    for (std::size_t i = 0; i < batch; ++i)
      found[start + i] =
          flags_in(list, index.slots[probe<kind>(index, list, batch_keys[i], hashes[i], slots[i])]);
  }
}

} // namespace

bool append_record(RecordList& list, std::string_view name, const char* tag, std::uint64_t number,
                   char flags) {
  const std::size_t size =
      1 + base128_size(name.size()) + list.tag_size + name.size() + k_record_number_size;
  // Every offset plus one must fit the 40 bits of a slot.
  if (std::uint64_t{list.size} >= k_offset_mask) return false;
  if (size > list.capacity - list.size &&
      !grow_block(list.records, list.capacity, list.size + size, k_first_records_capacity))
    return false;
  char* record = list.records + list.size;
  *record++ = flags;
  record = write_base128(record, name.size());
  if (list.tag_size != 0) {
    std::memcpy(record, tag, list.tag_size);
    record += list.tag_size;
  }
  copy_lower_cased(record, name);
  write_fixed_40(record + name.size(), number);
  list.size += size;
  ++list.count;
  return true;
}

void release_records(RecordList& list) {
  release_memory(list.records);
  list = RecordList{list.tag_size};
}

bool index_records(RecordIndex& index, const RecordList& list, char repeat_flag,
                   RepeatedKeys* repeats) {
  // At most two thirds full, so that a probe seldom passes more than a few slots.
  std::size_t capacity = 1024;
  while (capacity / 3 * 2 < list.count) {
    if (capacity > SIZE_MAX / 2 / sizeof *index.slots) return false;
    capacity *= 2;
  }
  release_memory(index.slots);
  index.slots = static_cast<std::uint64_t*>(allocate_table(capacity, sizeof *index.slots));
  index.capacity = index.slots == nullptr ? 0 : capacity;
  index.count = 0;
  if (index.slots == nullptr) return false;
  switch (index.key) {
  case KeyKind::Name:
    insert_records<KeyKind::Name>(index, list, repeat_flag, repeats);
    break;
  case KeyKind::FoldedName:
    insert_records<KeyKind::FoldedName>(index, list, repeat_flag, repeats);
    break;
  case KeyKind::Tag:
    insert_records<KeyKind::Tag>(index, list, repeat_flag, repeats);
    break;
  }
  return true;
}

char* find_record(const RecordIndex& index, const RecordList& list, std::string_view key) {
  if (index.count == 0) return nullptr;
  switch (index.key) {
  case KeyKind::Name:
    return find_one<KeyKind::Name>(index, list, key);
  case KeyKind::FoldedName:
    return find_one<KeyKind::FoldedName>(index, list, key);
  case KeyKind::Tag:
    break;
  }
  return find_one<KeyKind::Tag>(index, list, key);
}

void find_records(const RecordIndex& index, const RecordList& list, const std::string_view* keys,
                  std::size_t count, char** found) {
  if (index.count == 0) {
    for (std::size_t i = 0; i < count; ++i) found[i] = nullptr;
    return;
  }
  switch (index.key) {
  case KeyKind::Name:
    return find_many<KeyKind::Name>(index, list, keys, count, found);
  case KeyKind::FoldedName:
    return find_many<KeyKind::FoldedName>(index, list, keys, count, found);
  case KeyKind::Tag:
    return find_many<KeyKind::Tag>(index, list, keys, count, found);
  }
}

void mark_records(const RecordIndex& index, const RecordList& list, const std::string_view* keys,
                  std::size_t count, char flag, bool* found) {
  constexpr std::size_t k_batch = 64;
  char* flags[k_batch];
  for (std::size_t done = 0; done < count; done += k_batch) {
    const std::size_t size = count - done < k_batch ? count - done : k_batch;
    find_records(index, list, keys + done, size, flags);
    for (std::size_t i = 0; i < size; ++i) {
      found[done + i] = flags[i] != nullptr;
      if (flags[i] != nullptr) *flags[i] |= flag;
    }
  }
}

void release_index(RecordIndex& index) {
  release_memory(index.slots);
  index = RecordIndex{index.key};
}

} // namespace common
