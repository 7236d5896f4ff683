#include "common/glob.h"

#include "common/ascii.h"

namespace common {
namespace {

// Whether `c` is in the set that starts after the '[' at `pattern[at]`; `at` moves past the
// set's ']'. A set without its ']' is a '[' that stands for itself.
bool in_set(std::string_view pattern, std::size_t& at, char c, bool& whole) {
  std::size_t i = at + 1;
  const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negated) ++i;
  bool found = false;
  const std::size_t first = i;
  for (; i < pattern.size() && (pattern[i] != ']' || i == first); ++i) {
    const char low = to_lower_ascii(pattern[i]);
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      const char high = to_lower_ascii(pattern[i + 2]);
      if (low <= c && c <= high) found = true;
      i += 2;
    } else if (low == c) {
      found = true;
    }
  }
  whole = i < pattern.size();
  if (!whole) return c == '[';
  at = i;
  return found != negated;
}

} // namespace

bool glob_matches(std::string_view pattern, std::string_view text) {
  // The last '*' and the text position it stands at, to go back to when a match fails.
  std::size_t p = 0, t = 0, star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    const char c = to_lower_ascii(text[t]);
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
      continue;
    }
    if (p < pattern.size()) {
      std::size_t next = p;
      bool matched = false;
      if (pattern[p] == '?') {
        matched = true;
      } else if (pattern[p] == '[') {
        bool whole = false;
        matched = in_set(pattern, next, c, whole);
      } else {
        matched = to_lower_ascii(pattern[p]) == c;
      }
      if (matched) {
        p = next + 1;
        ++t;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    p = star + 1;
    t = ++star_text;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

} // namespace common
