#pragma once
// Numbers inside the records of the file lists: lengths in base-128 digits, lowest first, the
// high bit set on all but the last; line numbers in 5 bytes, lowest first.
#include <cstddef>
#include <cstdint>

namespace common {

inline std::size_t base128_size(std::size_t number) {
  std::size_t digits = 1;
  for (; number >= 0x80; number >>= 7) ++digits;
  return digits;
}

// Writes `number` at `out` and gives the position after it.
inline char* write_base128(char* out, std::size_t number) {
  for (; number >= 0x80; number >>= 7) *out++ = static_cast<char>(number | 0x80);
  *out++ = static_cast<char>(number);
  return out;
}

// Reads the number at `in` into `number` and gives the position after it.
inline const char* read_base128(const char* in, std::size_t& number) {
  number = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*in++);
    number |= std::size_t{byte & 0x7fu} << shift;
    if (byte < 0x80) return in;
  }
}

// Writes the low 40 bits of `number` at `out`: a listing would need more than 2^40 lines, a
// terabyte of line feeds, to pass them.
inline void write_fixed_40(char* out, std::uint64_t number) {
  for (int i = 0; i < 5; ++i) out[i] = static_cast<char>(number >> (8 * i));
}

inline std::uint64_t read_fixed_40(const char* in) {
  std::uint64_t number = 0;
  for (int i = 0; i < 5; ++i) number |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
  return number;
}

} // namespace common
