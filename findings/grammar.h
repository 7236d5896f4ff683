#pragma once
// What both audits read the same way: where an animal's folder begins in an archive path, and
// where the value of a config or animation line ends.
#include "common/ascii.h"

#include <cstddef>

namespace findings {

// The animal's folder, and in its paths the internal name, begins after "animals/".
constexpr std::size_t k_animal_folder_offset = 8;

// A value ends at a blank, a line end or the ';' of a comment.
inline bool is_value_terminator(char c) {
  return common::is_blank(c) || common::is_line_end(c) || c == ';';
}

} // namespace findings
