#pragma once
// Shell-like patterns matched against a whole text, with the letters A to Z folded: '*' stands
// for any run of characters, '/' included, '?' for one character, "[...]" for one of a set
// ("[a-z]" a range, "[!...]" or "[^...]" any other); every other character for itself.
#include <string_view>

namespace common {

bool glob_matches(std::string_view pattern, std::string_view text);

} // namespace common
