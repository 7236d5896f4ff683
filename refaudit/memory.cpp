/*
 * Provides an arena that hands out pieces of large chunks and frees them all together, and a text
 * buffer that grows by doubling. The arena links its chunks through a header at their start, which
 * release_arena follows. A failed text buffer remembers the failure, so callers can append several
 * pieces and check once.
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

// Returns null when memory runs out. The padding is the distance to the next multiple of
// `alignment`: an address ending in 5 needs 3 bytes for alignment 8. Callers must not ask for more
// than k_alignment, since a new chunk's space is aligned no further than that.
void* arena_allocate(Arena& arena, std::size_t size, std::size_t alignment) {
  // `alignment` is a power of two.
  std::size_t padding = (0 - reinterpret_cast<std::uintptr_t>(arena.cursor)) & (alignment - 1);
  // Subtracting the padding first avoids the sum padding + size, which could wrap around for a
  // huge size.
  if (arena.left < padding || arena.left - padding < size) {
    // A large record gets a chunk of its own and leaves the current one in use.
    const std::size_t header = aligned(sizeof(ArenaChunk));
    const bool own_chunk = size > k_chunk_size / 4;
    const std::size_t wanted = own_chunk ? header + size : k_chunk_size;
    // Catches header + size wrapping around.
    if (wanted < size) return nullptr;
    auto* chunk = static_cast<ArenaChunk*>(allocate_memory(wanted));
    if (chunk == nullptr) return nullptr;
    chunk->previous = arena.chunks;
    arena.chunks = chunk;
    char* space = reinterpret_cast<char*>(chunk) + header;
    // The cursor stays in the current chunk; this one is linked only so that it gets released.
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
    ArenaChunk* previous = arena.chunks->previous;
    release_memory(arena.chunks);
    arena.chunks = previous;
  }
  arena = Arena{};
}

// Capacity doubles from at least 256: with 250 characters held, adding 300 goes from 256 past 512
// to 1024. On failure the old text stays as it was and later appends do nothing. `text` must not
// lie inside the buffer, which may move.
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
  // memcpy must not be given a null pointer even for zero bytes, and an empty view may hold one.
  if (!text.empty()) std::memcpy(buffer.data + buffer.length, text.data(), text.size());
  buffer.length += text.size();
}

// Keeps the capacity for reuse and leaves a set `failed` in place; release_text clears it.
void assign_text(TextBuffer& buffer, std::string_view text) {
  buffer.length = 0;
  append_text(buffer, text);
}

void release_text(TextBuffer& buffer) {
  release_memory(buffer.data);
  buffer = TextBuffer{};
}
