#pragma once
// Operands with '*' or '?' expanded into the names they match, as the shells of POSIX systems
// expand them before a program starts; on Windows the C runtime leaves them as written. Each
// folder component may hold wildcards; a name that starts with '.' is matched only by a
// pattern that starts with '.'; letters A to Z match in either case, as Windows names do.
#include <string>
#include <vector>

namespace common {

// The paths that `operand` (UTF-8; '/' or '\' between folders) matches, written with the
// operand's own folders, in A-Z-folded order of their bytes (ties bytewise); the operand as
// written when it holds no wildcard or matches nothing.
std::vector<std::string> expand_wildcards(const std::string& operand);

// Every operand expanded in turn.
std::vector<std::string> expand_wildcard_operands(const std::vector<std::string>& operands);

} // namespace common
