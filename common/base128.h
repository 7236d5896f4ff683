#pragma once
// Unsigned numbers in base-128 digits, lowest first, the high bit set on all but the last: the
// lengths and line numbers inside the records of the file lists.
#include <cstddef>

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

} // namespace common
