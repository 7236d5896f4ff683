#pragma once
// Letter case and character tests that know only the ASCII letters, whatever the locale.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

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

// `line` up to its first carriage return or line feed; a line feed can only be its last byte.
inline std::string_view up_to_line_end(std::string_view line) {
  if (const void* cr = std::memchr(line.data(), '\r', line.size()))
    return line.substr(0, static_cast<std::size_t>(static_cast<const char*>(cr) - line.data()));
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

// `line` without at most two trailing carriage returns or line feeds.
inline std::string_view without_line_end(std::string_view line) {
  for (int i = 0; i < 2 && !line.empty() && is_line_end(line.back()); ++i) line.remove_suffix(1);
  return line;
}

// A 64-bit word with its letters A to Z lower-cased, eight bytes at once; bytes from 0x80 on
// stay as they are.
inline std::uint64_t lower_cased_word(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  const std::uint64_t low7 = word & (0x7f * ones);
  const std::uint64_t from_a = low7 + (0x80 - 'A') * ones;     // high bit where low7 >= 'A'
  const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * ones; // high bit where low7 > 'Z'
  const std::uint64_t upper = from_a & ~past_z & ~word & (0x80 * ones);
  return word | (upper >> 2);
}

// Copies `text` to `target` with A to Z lower-cased.
inline void copy_lower_cased(char* target, std::string_view text) {
  const std::size_t size = text.size();
  if (size < 8) {
    for (std::size_t i = 0; i < size; ++i) target[i] = to_lower_ascii(text[i]);
    return;
  }
  const auto copy_word = [&](std::size_t i) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    word = lower_cased_word(word);
    std::memcpy(target + i, &word, 8);
  };
  for (std::size_t i = 0; i + 8 < size; i += 8) copy_word(i);
  // The last word may overlap the one before, which it writes again with the same bytes.
  copy_word(size - 8);
}

// `text` with A to Z lower-cased.
inline std::string lower_cased(std::string_view text) {
  std::string lower(text.size(), '\0');
  copy_lower_cased(lower.data(), text);
  return lower;
}

// True when `text` begins with `prefix`, folding only A to Z.
inline bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (to_lower_ascii(text[i]) != to_lower_ascii(prefix[i])) return false;
  return true;
}

// True when `a` and `b` are equal once A to Z are folded.
inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && starts_with_ignoring_case(a, b);
}

// Whether `a` comes before `b` in the order of their bytes with A to Z folded, ties in the
// order of their bytes as they are: the order in which names are listed for people.
inline bool folded_before(std::string_view a, std::string_view b) {
  const std::size_t common_size = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common_size; ++i) {
    const char x = to_lower_ascii(a[i]), y = to_lower_ascii(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

} // namespace common
