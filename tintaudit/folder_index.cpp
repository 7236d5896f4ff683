#include "folder_index.h"

#include "grammar.h"
#include "lookup_queue.h"
#include "memory.h"

#include <algorithm>
#include <cstring>

namespace tintaudit {
namespace {

constexpr std::size_t k_key_bytes = 16;
constexpr std::size_t k_search_batch = 32;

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
          text.size() > k_key_bytes ? text.substr(k_key_bytes) : std::string_view{}};
}

bool same_numbers(const FolderNumbers& a, const FolderNumbers& b) {
  return a.high == b.high && a.low == b.low;
}

// Byte order of whole texts: a text that is the start of another sorts first. The numbers
// compare the first 16 bytes; a zero past a text's end sorts like a shorter text, and a folder
// part holds no zero byte.
bool before(const FolderKey& a, const FolderKey& b) {
  if (a.numbers.high != b.numbers.high) return a.numbers.high < b.numbers.high;
  if (a.numbers.low != b.numbers.low) return a.numbers.low < b.numbers.low;
  return a.rest < b.rest;
}

// `before` for a value of at most 16 bytes, without branches.
std::size_t numbers_before(const FolderNumbers& part, const FolderNumbers& value) {
  return (part.high < value.high) | ((part.high == value.high) & (part.low < value.low));
}

// The top `bytes` bytes of a number (0 to 8).
std::uint64_t top_bytes(std::size_t bytes) {
  return bytes == 0 ? 0 : bytes >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (8 * bytes));
}

// True when numbers of a part begin with those of a value of `length` bytes, at most 16.
bool begins_with(const FolderNumbers& part, const FolderNumbers& value, std::size_t length) {
  if (length <= 8) return (part.high & top_bytes(length)) == value.high;
  return part.high == value.high && (part.low & top_bytes(length - 8)) == value.low;
}

// True when the part begins with the value of `length` bytes, more than 16.
bool begins_with(const FolderKey& part, const FolderKey& value) {
  return same_numbers(part.numbers, value.numbers) &&
         part.rest.substr(0, value.rest.size()) == value.rest;
}

} // namespace

bool index_folders(FolderIndex& index, const common::RecordList& list, char head_flag,
                   std::size_t head_count) {
  release_folder_index(index);
  if (head_count == 0) return true;
  index.parts = static_cast<FolderKey*>(common::allocate_memory(head_count * sizeof(FolderKey)));
  if (index.parts == nullptr) return false;
  for (std::size_t offset = 0; offset < list.size;) {
    const common::Record entry = common::record_at(list, offset);
    if (*entry.flags & head_flag)
      index.parts[index.count++] = key_of(entry.name.substr(findings::k_animal_folder_offset));
    offset = entry.next;
  }
  std::sort(index.parts, index.parts + index.count, before);
  index.numbers =
      static_cast<FolderNumbers*>(common::allocate_memory(index.count * sizeof(FolderNumbers)));
  if (index.numbers == nullptr) {
    release_folder_index(index);
    return false;
  }
  for (std::size_t i = 0; i < index.count; ++i)
    if (i == 0 || !same_numbers(index.parts[i].numbers, index.parts[i - 1].numbers))
      index.numbers[index.number_count++] = index.parts[i].numbers;
  return true;
}

void find_folders(const FolderIndex& index, const std::string_view* values, std::size_t count,
                  bool* found) {
  if (index.count == 0) {
    std::fill(found, found + count, false);
    return;
  }
  const FolderKey* const end = index.parts + index.count;
  const FolderNumbers* const numbers_end = index.numbers + index.number_count;
  FolderNumbers keys[k_search_batch];
  const FolderNumbers* base[k_search_batch];
  for (std::size_t start = 0; start < count; start += k_search_batch) {
    const std::size_t batch = std::min(count - start, k_search_batch);
    // A value longer than the numbers needs its rest compared: it is searched by itself.
    std::size_t searched = 0;
    std::size_t positions[k_search_batch];
    for (std::size_t i = start; i < start + batch; ++i) {
      const FolderKey key = key_of(values[i]);
      if (values[i].size() > k_key_bytes) {
        const FolderKey* bound =
            std::lower_bound(static_cast<const FolderKey*>(index.parts), end, key, before);
        found[i] = bound != end && begins_with(*bound, key);
        continue;
      }
      keys[searched] = key.numbers;
      positions[searched] = i;
      base[searched++] = index.numbers;
    }
    // Binary searches without branches on the data, whose reads overlap; for a value of up to
    // 16 bytes the numbers alone decide the order.
    for (std::size_t n = index.number_count; n > 1;) {
      const std::size_t half = n / 2;
      for (std::size_t s = 0; s < searched; ++s)
        base[s] += half & (std::size_t{0} - numbers_before(base[s][half], keys[s]));
      n -= half;
    }
    for (std::size_t s = 0; s < searched; ++s) {
      // Each base is now the last numbers before its value, or the first of all.
      const FolderNumbers* bound = base[s] + numbers_before(*base[s], keys[s]);
      const std::size_t i = positions[s];
      found[i] = bound != numbers_end && begins_with(*bound, keys[s], values[i].size());
    }
  }
}

void find_folder_batch(const void* index, const std::string_view* values, std::size_t count,
                       void** found) {
  // A queue hands over at most its capacity at once.
  bool folders[common::LookupQueue::k_capacity];
  find_folders(*static_cast<const FolderIndex*>(index), values, count, folders);
  for (std::size_t i = 0; i < count; ++i)
    found[i] = folders[i] ? const_cast<void*>(index) : nullptr;
}

void release_folder_index(FolderIndex& index) {
  common::release_memory(index.parts);
  common::release_memory(index.numbers);
  index = FolderIndex{};
}

} // namespace tintaudit
