/*
 * Hands out blocks by moving a cursor through chunks of 1 MiB, each of which starts with a link to
 * the chunk before it. Single blocks are not given back: release_arena frees them all together by
 * walking those links.
 */
#include "memory.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t k_chunk_size = std::size_t{1} << 20;
constexpr std::size_t k_alignment = alignof(std::max_align_t);

std::size_t aligned(std::size_t size) {
  return (size + k_alignment - 1) / k_alignment * k_alignment;
}

} // namespace

struct ArenaChunk {
  ArenaChunk* previous;
};

void* arena_allocate(Arena& arena, std::size_t size, std::size_t alignment) {
  // `alignment` is a power of two.
  std::size_t padding = (0 - reinterpret_cast<std::uintptr_t>(arena.cursor)) & (alignment - 1);
  // Padding is compared first so that the subtraction cannot wrap.
  if (arena.left < padding || arena.left - padding < size) {
    // A large record gets a chunk of its own and leaves the current one in use.
    const std::size_t header = aligned(sizeof(ArenaChunk));
    const bool own_chunk = size > k_chunk_size / 4;
    const std::size_t wanted = own_chunk ? header + size : k_chunk_size;
    // If header + size overflows, the sum wraps to less than size.
    if (wanted < size) return nullptr;
    auto* chunk = static_cast<ArenaChunk*>(allocate_memory(wanted));
    if (chunk == nullptr) return nullptr;
    chunk->previous = arena.chunks;
    arena.chunks = chunk;
    // The header is rounded up to k_alignment, so the space after it keeps the chunk's own
    // alignment up to that value.
    char* space = reinterpret_cast<char*>(chunk) + header;
    if (own_chunk) return space;
    arena.cursor = space;
    arena.left = k_chunk_size - header;
    padding = 0;
  }
  arena.cursor += padding;
  arena.left -= padding;
  void* block = arena.cursor;
  arena.cursor += size;
  arena.left -= size;
  return block;
}

void release_arena(Arena& arena) {
  while (arena.chunks != nullptr) {
    // The link lies inside the chunk, so it is read before the chunk is freed.
    ArenaChunk* previous = arena.chunks->previous;
    release_memory(arena.chunks);
    arena.chunks = previous;
  }
  arena = Arena{};
}
