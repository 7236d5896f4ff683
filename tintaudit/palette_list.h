#pragma once
// Stage 1: the pal listing, one archive path per line (`unzip -Z1` filtered to .pal). A line is
// cut at its first carriage return or line feed, lower-cased, and kept with 15 characters or
// more. The kept paths form the palette list in listing order, cut into directory groups: runs
// of entries whose characters 8 to 15 (the terminating zero included) are the same.
#include "line_reader.h"
#include "memory.h"
#include "output.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct PaletteEntry {
  const char* name; // lower-cased path, owned by the run's arena
  std::size_t length;
  char used;                // 'Y' once a name of the pals file matched the entry
  PaletteEntry* next_group; // group heads only: the head of the following group
  PaletteEntry* next;
};

struct NameSlot {
  std::uint64_t hash;  // of the lower-cased name, so that probes and growth seldom touch the entry
  PaletteEntry* entry; // null in an empty slot
};

// A group head with its group key, bytes 8 to 15 of its name read as a big-endian number, and
// bytes 16 to 23 likewise (zeros past the name's end), so that comparing the numbers compares
// those bytes in order without reading the name.
struct GroupHead {
  std::uint64_t key;
  std::uint64_t next_key;
  PaletteEntry* head;
};

struct PaletteList {
  PaletteEntry* first = nullptr;
  PaletteEntry* last = nullptr;
  std::size_t count = 0;
  // The first entry of each name, by a hash that ignores letter case.
  NameSlot* by_name = nullptr;
  std::size_t by_name_capacity = 0;
  std::size_t name_count = 0;
  // The group heads in listing order; sorted by their names from position 8 on before the first
  // dir1 lookup.
  GroupHead* heads = nullptr;
  std::size_t head_count = 0;
  std::size_t heads_capacity = 0;
  bool heads_sorted = false;
};

// Eight bytes of `text` from `offset` on as a big-endian number, zeros past its end.
std::uint64_t big_endian_bytes(std::string_view text, std::size_t offset);

struct TintRun {
  Output* out = nullptr;
  Arena arena;
  PaletteList palettes;
};

void load_palette_list(LineReader& reader, TintRun& run);

// The first entry whose name equals `name` when A to Z are folded, or null.
PaletteEntry* find_palette(const PaletteList& list, std::string_view name);

// Gives back all memory of the run; only tests and fuzzing, which run many times, need it.
void release_tint_run(TintRun& run);

// Prints the message for memory that ran out (for an entry or for a name) and ends the run.
[[noreturn]] void end_for_memory(TintRun& run, int code);
