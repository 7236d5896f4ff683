#pragma once
// Memory for a run: every allocation of the programs goes through these calls, and none of them
// throws; a null result or a failed flag is the caller's cue to hand back its memory failure.
// allocation.cpp holds the real calls; the fault-injection builds link a replacement that fails
// a chosen allocation.
#include <cstddef>
#include <string_view>

namespace common {

void* allocate_memory(std::size_t size);
void* reallocate_memory(void* block, std::size_t size);
void release_memory(void* block);

// Grows the block at `data`, of `capacity` bytes, to the first size that holds `needed` bytes,
// doubling from `capacity` or from `first` when that is larger; false, with the block as it was,
// when memory ran out or no such size fits in a size_t.
bool grow_block(char*& data, std::size_t& capacity, std::size_t needed, std::size_t first);

// `count` zeroed items of `size` bytes whose pages are already written, so that the first
// lookups into a new table take no page faults; null when memory ran out.
void* allocate_table(std::size_t count, std::size_t size);

// A growable text with no length limit; after a failed growth it keeps `failed` set and ignores
// further appends.
struct TextBuffer {
  char* data = nullptr;
  std::size_t length = 0;
  std::size_t capacity = 0;
  bool failed = false;
};

void append_text(TextBuffer& buffer, std::string_view text);
void assign_text(TextBuffer& buffer, std::string_view text);
inline std::string_view view_of(const TextBuffer& buffer) {
  return {buffer.data, buffer.length};
}
void release_text(TextBuffer& buffer);

} // namespace common
