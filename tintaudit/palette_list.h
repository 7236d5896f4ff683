#pragma once
// Stage 1: the pal listing, one archive path per line (`unzip -Z1` filtered to .pal). A line is
// cut at its first carriage return or line feed, lower-cased, and kept with 15 characters or
// more. The kept paths form the palette list in listing order, cut into directory groups: runs
// of entries whose characters 8 to 15 (the terminating zero included) are the same.
#include "line_reader.h"
#include "output.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// One listed palette file, as read from its record in the list. A record is a flags byte, the
// name's length in base-128 digits (lowest first, the high bit set on all but the last), and
// the lower-cased name; records lie end to end in listing order.
struct PaletteEntry {
  char* flags; // k_used once a name of the pals file matched the entry; k_group_head
  std::string_view name;
  std::size_t next; // offset of the following record
};

constexpr char k_used = 1;
constexpr char k_group_head = 2;

// A group head with its group key, bytes 8 to 15 of its name read as a big-endian number, and
// bytes 16 to 23 likewise (zeros past the name's end), so that comparing the numbers compares
// those bytes in order without reading the name.
struct GroupHead {
  std::uint64_t key;
  std::uint64_t next_key;
  std::size_t offset; // of the head's record
};

// The two keys of a head alone, or the first bytes of them.
struct FolderKeys {
  std::uint64_t key;
  std::uint64_t next_key;
};

// The distinct starts of one length (1 to 16 bytes) of the heads' folder parts, as an
// open-addressing set of key pairs; the pair of zeros marks an empty slot.
struct PrefixSet {
  FolderKeys* slots = nullptr;
  std::size_t capacity = 0;
};

constexpr std::size_t k_keys_size = 16;

// What the dir1 check looks values up in, made from the group heads before its first lookup.
struct FolderIndex {
  bool ready = false;
  FolderKeys* keys = nullptr; // the distinct head keys, sorted
  std::size_t key_count = 0;
  bool heads_sorted = false; // by whole folder part, for values longer than the keys
  // By value length: the values looked up so far, and once that makes a set worth its cost,
  // the set of all folder-part starts of that length.
  std::size_t lookups[k_keys_size + 1] = {};
  PrefixSet prefixes[k_keys_size + 1];
  std::size_t prefix_sets = 0;
};

struct PaletteList {
  char* records = nullptr;
  std::size_t size = 0; // bytes of records
  std::size_t capacity = 0;
  std::size_t count = 0;
  // The first entry of each name, by a hash that ignores letter case. A slot holds the record's
  // offset plus one in its low 40 bits and the top 24 bits of the name's hash above them, so
  // that a probe seldom reads a record that does not match; 0 is an empty slot.
  std::uint64_t* by_name = nullptr;
  std::size_t by_name_capacity = 0;
  std::size_t name_count = 0;
  // The group heads in listing order, until the dir1 check sorts them.
  GroupHead* heads = nullptr;
  std::size_t head_count = 0;
  std::size_t heads_capacity = 0;
  FolderIndex folders;
};

// The record at `offset`, which must be the start of one.
PaletteEntry palette_at(const PaletteList& list, std::size_t offset);

// Eight bytes of `text` from `offset` on as a big-endian number, zeros past its end.
inline std::uint64_t big_endian_bytes(std::string_view text, std::size_t offset) {
  std::uint64_t number = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (offset <= text.size() && text.size() - offset >= 8) {
    std::memcpy(&number, text.data() + offset, 8);
    return __builtin_bswap64(number);
  }
#endif
  for (std::size_t i = offset; i < offset + 8; ++i)
    number = number << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
  return number;
}

struct TintRun {
  Output* out = nullptr;
  PaletteList palettes;
};

void load_palette_list(LineReader& reader, TintRun& run);

// For each of `names`, the first entry whose name equals it when A to Z are folded, as the
// record's flags byte, or null. Looking names up together lets their memory reads overlap.
void find_palettes(const PaletteList& list, const std::string_view* names, std::size_t count,
                   char** flags);

// Gives back all memory of the run; only tests and fuzzing, which run many times, need it.
void release_tint_run(TintRun& run);

// Prints the message for memory that ran out (for an entry or for a name) and ends the run.
[[noreturn]] void end_for_memory(TintRun& run, int code);
