#pragma once
// Memory for the run: every allocation of the program goes through these calls, and none of them
// throws; a null result or a failed flag is the caller's cue to end the run with its message.
#include <cstddef>

void* allocate_memory(std::size_t size);
void* allocate_zeroed(std::size_t count, std::size_t size);
void* reallocate_memory(void* block, std::size_t size);
void release_memory(void* block);

// Bump allocator for records and names that live until the process ends.
struct Arena {
  struct ArenaChunk* chunks = nullptr;
  char* cursor = nullptr;
  std::size_t left = 0;
};

// `size` bytes at a multiple of `alignment` (a power of two up to 16), or null when memory ran
// out.
void* arena_allocate(Arena& arena, std::size_t size, std::size_t alignment);

// Gives everything back at once; the program never does, but tests and fuzzing run many times.
void release_arena(Arena& arena);
