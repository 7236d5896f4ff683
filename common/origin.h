#pragma once
// Where a piece of input came from: which input (a number its reader gives it) and the line in
// it. Records carry their origin into the findings made from them.
#include <cstdint>

namespace common {

struct Origin {
  std::uint32_t input = 0;
  std::uint64_t line = 0; // from 1; 0 when there is no line
  bool operator==(const Origin& other) const { return input == other.input && line == other.line; }
};

} // namespace common
