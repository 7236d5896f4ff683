#pragma once
// Writes a JSON document one value at a time, laid out as nlohmann-json's dump with an indent
// of two blanks lays it out, so that a document of any size goes out as it is made. The JSON
// library escapes each text that needs it (a byte that is not part of valid UTF-8 becomes
// U+FFFD); only a text is ever held as its value, whose destruction needs no memory. Keys are
// the program's own plain names.
#include "common/output.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ztd_audit {

struct JsonWriter {
  static constexpr int k_deepest = 16;
  common::Output* out = nullptr;
  // The rest is the writer's own: the open objects and arrays, and whether each has an item.
  int depth = 0;
  bool has_items[k_deepest] = {};
  bool in_object[k_deepest] = {};
};

void json_begin_object(JsonWriter& writer);
void json_end_object(JsonWriter& writer);
void json_begin_array(JsonWriter& writer);
void json_end_array(JsonWriter& writer);
// The key of the object's next member, whose value follows.
void json_key(JsonWriter& writer, std::string_view key);
void json_text(JsonWriter& writer, std::string_view text);
// A text, or null when it is empty.
void json_text_or_null(JsonWriter& writer, std::string_view text);
void json_number(JsonWriter& writer, long long number);
void json_size(JsonWriter& writer, std::uint64_t size);
// A number, or null when it is 0.
void json_number_or_null(JsonWriter& writer, long long number);
void json_null(JsonWriter& writer);
void json_bool(JsonWriter& writer, bool value);
// A whole value that the JSON library has laid out (a dump with an indent of two blanks), put
// in at the writer's depth: for values that are easier built as a whole, one at a time.
void json_dumped(JsonWriter& writer, std::string_view value);

} // namespace ztd_audit
