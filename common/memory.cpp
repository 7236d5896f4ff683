#include "common/memory.h"

#include <cstdint>
#include <cstring>

namespace common {

void* allocate_table(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* table = allocate_memory(count * size);
  // Writing the zeros maps every page once; a calloc'd table would fault twice per page, on the
  // first probe's read and again on the first insert's write.
  if (table != nullptr) std::memset(table, 0, count * size);
  return table;
}

bool grow_block(char*& data, std::size_t& capacity, std::size_t needed, std::size_t first) {
  std::size_t grown = capacity < first ? first : capacity;
  while (grown < needed) {
    if (grown > SIZE_MAX / 2) return false;
    grown *= 2;
  }
  auto* block = static_cast<char*>(reallocate_memory(data, grown));
  if (block == nullptr) return false;
  data = block;
  capacity = grown;
  return true;
}

void append_text(TextBuffer& buffer, std::string_view text) {
  if (buffer.failed) return;
  if (text.size() > buffer.capacity - buffer.length &&
      (text.size() > SIZE_MAX - buffer.length ||
       !grow_block(buffer.data, buffer.capacity, buffer.length + text.size(), 256))) {
    buffer.failed = true;
    return;
  }
  if (!text.empty()) std::memcpy(buffer.data + buffer.length, text.data(), text.size());
  buffer.length += text.size();
}

void assign_text(TextBuffer& buffer, std::string_view text) {
  buffer.length = 0;
  append_text(buffer, text);
}

void release_text(TextBuffer& buffer) {
  release_memory(buffer.data);
  buffer = TextBuffer{};
}

} // namespace common
