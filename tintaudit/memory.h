#pragma once
// Memory for the run: every allocation of the program goes through these calls, and none of them
// throws; a null result is the caller's cue to end the run with its message.
#include <cstddef>

void* allocate_memory(std::size_t size);
void* allocate_zeroed(std::size_t count, std::size_t size);
void* reallocate_memory(void* block, std::size_t size);
void release_memory(void* block);
