#pragma once
// Letter case and character tests that know only the ASCII letters, whatever the locale.
#include <cstddef>
#include <string_view>

inline char to_lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

inline bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

inline bool is_line_end(char c) {
  return c == '\r' || c == '\n';
}

// True when `text` begins with `prefix`, folding only A to Z.
inline bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (to_lower_ascii(text[i]) != to_lower_ascii(prefix[i])) return false;
  return true;
}

// `line` without at most two trailing carriage returns or line feeds.
inline std::string_view without_line_end(std::string_view line) {
  for (int i = 0; i < 2 && !line.empty() && is_line_end(line.back()); ++i) line.remove_suffix(1);
  return line;
}
