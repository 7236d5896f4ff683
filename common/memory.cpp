#include "memory.h"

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

void append_text(TextBuffer& buffer, std::string_view text) {
  if (buffer.failed) return;
  if (text.size() > buffer.capacity - buffer.length) {
    std::size_t capacity = buffer.capacity < 256 ? 256 : buffer.capacity;
    while (capacity - buffer.length < text.size()) {
      if (capacity > SIZE_MAX / 2) {
        buffer.failed = true;
        return;
      }
      capacity *= 2;
    }
    auto* data = static_cast<char*>(reallocate_memory(buffer.data, capacity));
    if (data == nullptr) {
      buffer.failed = true;
      return;
    }
    buffer.data = data;
    buffer.capacity = capacity;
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
