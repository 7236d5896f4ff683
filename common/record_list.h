#pragma once
// Named records kept in the order they were appended, with hash indexes that find the first
// record of a key without a walk. A record is a flags byte that the list's owner uses, the
// name's length in base-128 digits (lowest first, the high bit set on all but the last), a tag
// of a fixed size when the list keeps one, the lower-cased name, and a 40-bit number that the
// owner keeps with the record, in 5 bytes; records lie end to end, so that a walk in order reads
// memory in order. The number is read only on request, so that a walk or a probe never decodes
// it.
#include "common/record_numbers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace common {

// One record, as read from the list.
struct Record {
  char* flags;
  const char* tag; // tag_size bytes, or null in a list without tags
  std::string_view name;
  std::size_t next; // offset of the following record
};

struct RecordList {
  std::size_t tag_size = 0; // bytes of each record's tag; 0 for none
  char* records = nullptr;
  std::size_t size = 0; // bytes of records
  std::size_t capacity = 0;
  std::size_t count = 0;
};

constexpr std::size_t k_record_number_size = 5;

// The record at `offset`, which must be the start of one.
inline Record record_at(const RecordList& list, std::size_t offset) {
  char* flags = list.records + offset;
  std::size_t length;
  const char* after_length = read_base128(flags + 1, length);
  const char* tag = list.tag_size != 0 ? after_length : nullptr;
  const char* name = after_length + list.tag_size;
  const std::size_t start = static_cast<std::size_t>(name - list.records);
  return {flags, tag, {name, length}, start + length + k_record_number_size};
}

// The record whose flags byte is at `flags`, a byte that an index lookup gave.
inline Record record_of(const RecordList& list, const char* flags) {
  return record_at(list, static_cast<std::size_t>(flags - list.records));
}

// The number kept with the record.
inline std::uint64_t number_of(const Record& record) {
  return read_fixed_40(record.name.data() + record.name.size());
}

// Appends a record for a lower-cased copy of `name`, with the list's tag_size bytes at `tag`,
// `number` (its low 40 bits) and `flags`; false when memory ran out.
bool append_record(RecordList& list, std::string_view name, const char* tag, std::uint64_t number,
                   char flags = 0);

void release_records(RecordList& list);

// What an index looks records up by: the name as stored, byte for byte; the name with the
// letters A to Z of the key folded to lower case; or the tag.
enum class KeyKind { Name, FoldedName, Tag };

// Open-addressing table of records that keeps only the first record of each key. A slot holds
// the record's offset plus one in its low 40 bits and the top 24 bits of the key's hash above
// them, so that a probe seldom reads a record that does not match; 0 is an empty slot.
struct RecordIndex {
  KeyKind key = KeyKind::Name;
  std::uint64_t* slots = nullptr;
  std::size_t capacity = 0;
  std::size_t count = 0;
};

// Takes each record of a key whose first record is indexed already, with that first record, as
// the index is built in listing order.
struct RepeatedKeys {
  virtual void repeated(const Record& record, const Record& first) = 0;

protected:
  ~RepeatedKeys() = default;
};

// Indexes every record of `list` in order, keeping the first of each key and setting
// `repeat_flag` on every later record of a key, which it hands to `repeats` if there is one;
// false, with nothing handed over, when memory ran out.
bool index_records(RecordIndex& index, const RecordList& list, char repeat_flag = 0,
                   RepeatedKeys* repeats = nullptr);

// The flags byte of the first indexed record of `key`, or null.
char* find_record(const RecordIndex& index, const RecordList& list, std::string_view key);

// find_record for each of `keys`, into `found`; looking keys up together lets their memory
// reads overlap.
void find_records(const RecordIndex& index, const RecordList& list, const std::string_view* keys,
                  std::size_t count, char** found);

// find_records that sets `flag` in the flags of each record found and tells in `found` which
// keys found one, as a lookup queue's index does.
void mark_records(const RecordIndex& index, const RecordList& list, const std::string_view* keys,
                  std::size_t count, char flag, bool* found);

void release_index(RecordIndex& index);

} // namespace common
