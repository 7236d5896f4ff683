// Test-only operator new and delete for the fault-injection build of ztd-audit: each allocation
// that the standard library makes for it counts with the programs' own, and the chosen one
// fails as operator new fails, with std::bad_alloc, or null for the nothrow forms. The count
// starts with main (the build links with --wrap=main): the libraries' static objects are made
// before it, and a process that cannot make them never reaches the program.
#include "tests/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

void* allocate(std::size_t size) {
  if (test_allocation::fails_now()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

// Before every other static object is made.
[[gnu::constructor(101)]] void hold_count_until_main() {
  test_allocation::hold_count();
}

} // namespace

extern "C" int __real_main(int argc, char** argv);

extern "C" int __wrap_main(int argc, char** argv) {
  test_allocation::start_count();
  return __real_main(argc, argv);
}

void* operator new(std::size_t size) {
  if (void* block = allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* block = allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
