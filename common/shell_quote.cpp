#include "common/shell_quote.h"

#include <algorithm>

namespace common {
namespace {

bool is_plain(char c, std::string_view also) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         also.find(c) != std::string_view::npos;
}

bool all_plain(std::string_view word, std::string_view also) {
  return !word.empty() &&
         std::all_of(word.begin(), word.end(), [&](char c) { return is_plain(c, also); });
}

} // namespace

std::string posix_quoted(std::string_view word) {
  if (all_plain(word, "_-./:@%+=,")) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string windows_quoted(std::string_view word) {
  // Beside the letters and digits, what neither cmd nor PowerShell treats as special; bytes
  // from 0x80 on (names that are not ASCII) need no quotes either.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80 || is_plain(c, "_-.\\/:+~");
  });
  return plain ? std::string(word) : "\"" + std::string(word) + "\"";
}

} // namespace common
