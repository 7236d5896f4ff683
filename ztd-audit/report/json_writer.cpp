#include "ztd-audit/report/json_writer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ztd_audit {
namespace {

void write_indent(JsonWriter& writer, int depth) {
  static constexpr std::string_view k_blanks = "                                ";
  write_text(*writer.out, k_blanks.substr(0, static_cast<std::size_t>(2 * depth)));
}

// Where a value or a key starts: after a separator and the indent of its level, unless it is
// the value of a key just written.
void start_item(JsonWriter& writer, bool key) {
  if (writer.depth == 0 || (writer.in_object[writer.depth - 1] && !key)) return;
  bool& has_items = writer.has_items[writer.depth - 1];
  write_text(*writer.out, has_items ? ",\n" : "\n");
  has_items = true;
  write_indent(writer, writer.depth);
}

void open(JsonWriter& writer, bool object) {
  start_item(writer, false);
  write_text(*writer.out, object ? "{" : "[");
  writer.has_items[writer.depth] = false;
  writer.in_object[writer.depth] = object;
  ++writer.depth;
}

void close(JsonWriter& writer, bool object) {
  --writer.depth;
  if (writer.has_items[writer.depth]) {
    write_text(*writer.out, "\n");
    write_indent(writer, writer.depth);
  }
  write_text(*writer.out, object ? "}" : "]");
}

// A value's text as it stands in the document.
void scalar(JsonWriter& writer, std::string_view text) {
  start_item(writer, false);
  write_text(*writer.out, text);
}

// Whether `text` stands in a JSON string as it is: printable ASCII without a quote or a
// backslash, which is what names and messages mostly are.
bool is_plain(std::string_view text) {
  for (const char c : text)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

} // namespace

void json_begin_object(JsonWriter& writer) {
  open(writer, true);
}

void json_end_object(JsonWriter& writer) {
  close(writer, true);
}

void json_begin_array(JsonWriter& writer) {
  open(writer, false);
}

void json_end_array(JsonWriter& writer) {
  close(writer, false);
}

void json_key(JsonWriter& writer, std::string_view key) {
  start_item(writer, true);
  write_text(*writer.out, "\"");
  write_text(*writer.out, key);
  write_text(*writer.out, "\": ");
}

void json_text(JsonWriter& writer, std::string_view text) {
  if (!is_plain(text)) {
    const nlohmann::json value(std::string{text});
    return scalar(writer, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  start_item(writer, false);
  write_text(*writer.out, "\"");
  write_text(*writer.out, text);
  write_text(*writer.out, "\"");
}

void json_text_or_null(JsonWriter& writer, std::string_view text) {
  if (text.empty()) return json_null(writer);
  json_text(writer, text);
}

void json_number(JsonWriter& writer, long long number) {
  start_item(writer, false);
  write_number(*writer.out, number);
}

void json_size(JsonWriter& writer, std::uint64_t size) {
  start_item(writer, false);
  write_text(*writer.out, std::to_string(size));
}

void json_number_or_null(JsonWriter& writer, long long number) {
  if (number == 0) return json_null(writer);
  json_number(writer, number);
}

void json_null(JsonWriter& writer) {
  scalar(writer, "null");
}

void json_bool(JsonWriter& writer, bool value) {
  scalar(writer, value ? "true" : "false");
}

void json_dumped(JsonWriter& writer, std::string_view value) {
  start_item(writer, false);
  // A dump holds no line feed but those between its items, each followed by its own indent.
  for (std::size_t end = value.find('\n'); end != std::string_view::npos; end = value.find('\n')) {
    write_text(*writer.out, value.substr(0, end + 1));
    write_indent(writer, writer.depth);
    value.remove_prefix(end + 1);
  }
  write_text(*writer.out, value);
}

} // namespace ztd_audit
