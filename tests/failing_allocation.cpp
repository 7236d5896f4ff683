// Test-only allocation calls for the fault-injection builds of the programs: the n-th
// allocation fails when ZTD_FAIL_ALLOCATION is n, and every later one too when
// ZTD_FAIL_LATER_ALLOCATIONS is set (memory that stays used up), and at exit the number of
// allocations made is written to the file that ZTD_ALLOCATION_COUNT names. failing_new.cpp
// counts the allocations of operator new with the same count.
#include "tests/failing_allocation.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "common/memory.h"

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{true};

void write_count() {
  const char* path = std::getenv("ZTD_ALLOCATION_COUNT");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%ld\n", g_allocations.load());
    std::fclose(file);
  }
}

} // namespace

namespace test_allocation {

bool fails_now() {
  if (!g_counting) return false;
  static const long fail_at = [] {
    std::atexit(write_count);
    const char* n = std::getenv("ZTD_FAIL_ALLOCATION");
    return n == nullptr ? 0L : std::atol(n);
  }();
  static const bool fail_later = std::getenv("ZTD_FAIL_LATER_ALLOCATIONS") != nullptr;
  const long count = ++g_allocations;
  return count == fail_at || (fail_later && fail_at > 0 && count > fail_at);
}

void hold_count() {
  g_counting = false;
}

void start_count() {
  g_allocations = 0;
  g_counting = true;
}

} // namespace test_allocation

namespace common {

void* allocate_memory(std::size_t size) {
  return test_allocation::fails_now() ? nullptr : std::malloc(size);
}
void* reallocate_memory(void* block, std::size_t size) {
  return test_allocation::fails_now() ? nullptr : std::realloc(block, size);
}
void release_memory(void* block) {
  std::free(block);
}

} // namespace common
