// The program's only calls to the C allocator. The fault-injection tests link a replacement of
// this file that fails a chosen allocation.
#include "memory.h"

#include <cstdlib>

void* allocate_memory(std::size_t size) {
  return std::malloc(size);
}
void* allocate_zeroed(std::size_t count, std::size_t size) {
  return std::calloc(count, size);
}
void* reallocate_memory(void* block, std::size_t size) {
  return std::realloc(block, size);
}
void release_memory(void* block) {
  std::free(block);
}
