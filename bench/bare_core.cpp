// The bare core of a palette audit, for comparison with tintaudit and `wc -l` on the same
// inputs: it reads the three files in blocks and cuts them into lines, keeps every pal name,
// indexes the names by hash and looks up every pals name, with batched and prefetched reads.
// It does nothing else: no letter case, no groups, no dir1 lookups, no output but one count.
// What it costs is what any audit that keeps and indexes the names pays before its own work.
//   ztd_bare_core PAL_LIST DIR1_FILE PALS_FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t k_block = std::size_t{1} << 18;
constexpr std::size_t k_batch = 32;

std::uint64_t hash_of(const char* text, std::size_t size) {
  std::uint64_t hash = 0x9e3779b97f4a7c15u ^ size;
  std::uint64_t word = 0;
  std::size_t i = 0;
  for (; i + 8 < size; i += 8) {
    std::memcpy(&word, text + i, 8);
    hash = (hash ^ word * 0x9e3779b97f4a7c15u) * 0xbf58476d1ce4e5b9u;
    hash ^= hash >> 31;
  }
  word = 0;
  std::memcpy(&word, text + i, size - i);
  hash = (hash ^ word * 0x9e3779b97f4a7c15u) * 0xbf58476d1ce4e5b9u;
  return hash ^ (hash >> 29);
}

// Calls `take(line, size)` for each line of `path`, line feed dropped.
template <typename Take> void each_line(const char* path, Take take) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", path);
    std::exit(1);
  }
  std::vector<char> buffer(k_block);
  std::size_t held = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.data() + held, 1, buffer.size() - held, file);
    const char* start = buffer.data();
    const char* const end = start + held + got;
    while (const void* feed = std::memchr(start, '\n', static_cast<std::size_t>(end - start))) {
      take(start, static_cast<std::size_t>(static_cast<const char*>(feed) - start));
      start = static_cast<const char*>(feed) + 1;
    }
    held = static_cast<std::size_t>(end - start);
    if (got == 0) {
      if (held > 0) take(start, held);
      break;
    }
    std::memmove(buffer.data(), start, held);
    if (held == buffer.size()) buffer.resize(2 * buffer.size());
  }
  std::fclose(file);
}

// A buffer that grows by realloc, as the programs' lists do, so that growing moves no bytes.
template <typename T> struct Grown {
  T* data = nullptr;
  std::size_t size = 0, capacity = 0;
  T* extend(std::size_t count) {
    if (capacity - size < count) {
      while (capacity - size < count) capacity = capacity == 0 ? 1 << 16 : 2 * capacity;
      data = static_cast<T*>(std::realloc(data, capacity * sizeof(T)));
      if (data == nullptr) std::exit(3);
    }
    size += count;
    return data + size - count;
  }
};

struct Names {
  Grown<char> records; // a length byte, then the name (at most 255 bytes kept)
  Grown<std::uint32_t> offsets;
  std::vector<std::uint64_t> slots; // offset + 1 in the low 32 bits, hash bits above
  std::size_t mask = 0;
};

std::size_t home_of(const Names& names, std::uint64_t hash) {
  return static_cast<std::size_t>(hash) & names.mask;
}

void index_names(Names& names) {
  std::size_t capacity = 1024;
  while (capacity / 3 * 2 < names.offsets.size) capacity *= 2;
  names.slots.assign(capacity, 0);
  names.mask = capacity - 1;
  const auto hash_at = [&](std::size_t k) {
    const char* record = names.records.data + names.offsets.data[k];
    return hash_of(record + 1, static_cast<unsigned char>(record[0]));
  };
  constexpr std::size_t k_ahead = 16;
  for (std::size_t k = 0; k < names.offsets.size; ++k) {
    if (k + k_ahead < names.offsets.size)
      __builtin_prefetch(&names.slots[home_of(names, hash_at(k + k_ahead))]);
    const std::uint64_t hash = hash_at(k);
    std::size_t slot = home_of(names, hash);
    while (names.slots[slot] != 0) slot = (slot + 1) & names.mask;
    names.slots[slot] = (hash & ~std::uint64_t{0xffffffff}) | (names.offsets.data[k] + 1);
  }
}

// Looks up a batch of names in three passes: home slots, then records, then the comparisons.
std::size_t count_found(const Names& names, const char* const* texts, const std::size_t* sizes,
                        std::size_t count) {
  std::uint64_t hashes[k_batch];
  std::size_t slots[k_batch];
  for (std::size_t i = 0; i < count; ++i) {
    hashes[i] = hash_of(texts[i], sizes[i]);
    __builtin_prefetch(&names.slots[home_of(names, hashes[i])]);
  }
  const auto tag = [](std::uint64_t value) { return value >> 32; };
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t slot = home_of(names, hashes[i]);
    while (names.slots[slot] != 0 && tag(names.slots[slot]) != tag(hashes[i]))
      slot = (slot + 1) & names.mask;
    slots[i] = slot;
    if (names.slots[slot] != 0)
      __builtin_prefetch(names.records.data + (names.slots[slot] & 0xffffffff) - 1);
  }
  std::size_t found = 0;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t slot = slots[i]; names.slots[slot] != 0; slot = (slot + 1) & names.mask) {
      const char* record = names.records.data + (names.slots[slot] & 0xffffffff) - 1;
      if (static_cast<unsigned char>(record[0]) == sizes[i] &&
          std::memcmp(record + 1, texts[i], sizes[i]) == 0) {
        ++found;
        break;
      }
    }
  }
  return found;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PAL_LIST DIR1_FILE PALS_FILE\n", argv[0]);
    return 2;
  }
  Names names;
  each_line(argv[1], [&](const char* text, std::size_t size) {
    if (size > 255) size = 255;
    *names.offsets.extend(1) = static_cast<std::uint32_t>(names.records.size);
    char* record = names.records.extend(1 + size);
    record[0] = static_cast<char>(size);
    std::memcpy(record + 1, text, size);
  });
  index_names(names);
  std::size_t dir1_lines = 0;
  each_line(argv[2], [&](const char*, std::size_t) { ++dir1_lines; });
  // The batch keeps copies: a line is valid only until the reader's next block.
  static char copies[k_batch][256];
  const char* texts[k_batch];
  std::size_t sizes[k_batch];
  std::size_t held = 0, found = 0;
  each_line(argv[3], [&](const char* text, std::size_t size) {
    sizes[held] = size > 255 ? 255 : size;
    std::memcpy(copies[held], text, sizes[held]);
    texts[held] = copies[held];
    if (++held == k_batch) {
      found += count_found(names, texts, sizes, held);
      held = 0;
    }
  });
  found += count_found(names, texts, sizes, held);
  std::printf("%zu names, %zu dir1 lines, %zu pals names found\n", names.offsets.size, dir1_lines,
              found);
  std::free(names.records.data);
  std::free(names.offsets.data);
  return 0;
}
