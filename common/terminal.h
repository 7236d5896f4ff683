#pragma once
// What a terminal needs that a pipe or a file does not: telling the two apart, control
// characters shown as ^X so that bytes from outside cannot drive the terminal, and the colour
// sequences (which Windows consoles take once asked to).
#include <cstdio>
#include <string>
#include <string_view>

namespace common {

bool is_terminal(std::FILE* file);

// Lets `file`, a Windows console, take colour sequences; elsewhere there is nothing to do.
void allow_colour(std::FILE* file);

// Appends `text` with each byte below 0x20 as ^@ to ^_ and 0x7f as ^?.
void append_shown(std::string& out, std::string_view text);

inline std::string shown(std::string_view text) {
  std::string out;
  append_shown(out, text);
  return out;
}

} // namespace common
