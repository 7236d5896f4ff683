#pragma once
// The hash of the programs' indexes: whole 64-bit words of a key, mixed and finished so that
// every input bit reaches the low bits that pick a slot.
#include "common/ascii.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace common {

// Takes eight more bytes into `hash`.
inline std::uint64_t mix_in(std::uint64_t hash, std::uint64_t word) {
  hash ^= word * 0x9e3779b97f4a7c15u;
  return ((hash << 31) | (hash >> 33)) * 0xbf58476d1ce4e5b9u;
}

inline std::uint64_t finish_hash(std::uint64_t hash) {
  hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9u;
  hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebu;
  return hash ^ (hash >> 31);
}

// The eight bytes at `p` as one word, in the machine's order.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// The `size` bytes at `p`, fewer than 8, as one word padded with zeros. Byte by byte: a copy of
// a length known only at run time would be a call.
inline std::uint64_t load_short_word(const char* p, std::size_t size) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < size; ++i)
    word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return word;
}

// The hash of `key` with every word passed through `transform` first (a key shorter than 8
// bytes is one word padded with zeros). A key of 8 bytes or more is read in whole words, the
// last of which may overlap the one before; `transform` must map bytes one to one, as letter
// folding does, so that the overlap is the same for every spelling of a key.
template <typename Transform> std::uint64_t hash_words(std::string_view key, Transform transform) {
  const char* p = key.data();
  const std::size_t size = key.size();
  std::uint64_t hash = 0x9e3779b97f4a7c15u ^ size;
  if (size < 8) return finish_hash(mix_in(hash, transform(load_short_word(p, size))));
  for (std::size_t i = 0; i + 8 < size; i += 8) hash = mix_in(hash, transform(load_word(p + i)));
  return finish_hash(mix_in(hash, transform(load_word(p + size - 8))));
}

// The hash of `key`'s bytes as they are.
inline std::uint64_t hash_bytes(std::string_view key) {
  return hash_words(key, [](std::uint64_t word) { return word; });
}

// The same for every spelling of `key` that differs only in the case of A to Z.
inline std::uint64_t folded_hash(std::string_view key) {
  return hash_words(key, [](std::uint64_t word) { return lower_cased_word(word); });
}

// A hash of `key`'s bytes that is the same on every machine, whatever its byte order, for what
// is stored between runs: 64-bit FNV-1a.
inline std::uint64_t stable_hash(std::string_view key, std::uint64_t hash = 0xcbf29ce484222325u) {
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return hash;
}

} // namespace common
