/*
 * Copies the document in one pass, two flags tracking strings and escapes; the JSON is not
 * validated.
 */
#include "common/compact_json.h"

namespace common {

std::string compact_json(std::string_view document) {
  std::string line;
  line.reserve(document.size());
  bool in_string = false, escaped = false;
  for (const char c : document) {
    if (in_string) {
      line += c;
      // An escaped byte is used up here, so \" does not close the string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '"') in_string = true;
    line += c;
  }
  return line;
}

} // namespace common
