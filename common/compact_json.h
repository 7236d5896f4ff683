#pragma once
// A JSON document on one line, for outputs read a line at a time (JSON Lines): every blank,
// tab and line end between its tokens is left out; what its strings hold stays as it is.
#include <string>
#include <string_view>

namespace common {

std::string compact_json(std::string_view document);

} // namespace common
