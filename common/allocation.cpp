// The programs' only calls to the C allocator. The fault-injection builds link a replacement of
// this file that fails a chosen allocation.
#include "common/memory.h"

#include <cstdlib>

namespace common {

void* allocate_memory(std::size_t size) {
  return std::malloc(size);
}
void* reallocate_memory(void* block, std::size_t size) {
  return std::realloc(block, size);
}
void release_memory(void* block) {
  std::free(block);
}

} // namespace common
