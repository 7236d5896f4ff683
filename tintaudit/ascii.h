#pragma once
// Letter case and character tests that know only the ASCII letters, whatever the locale.
#include <cstddef>
#include <string_view>

inline char to_lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

inline bool is_line_end(char c) {
  return c == '\r' || c == '\n';
}

// Equal texts when only A to Z are folded.
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_lower_ascii(a[i]) != to_lower_ascii(b[i])) return false;
  return true;
}
