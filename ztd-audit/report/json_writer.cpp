#include "report/json_writer.h"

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

void scalar(JsonWriter& writer, const nlohmann::json& value) {
  start_item(writer, false);
  write_text(*writer.out, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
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
  write_text(*writer.out, nlohmann::json(std::string(key)).dump());
  write_text(*writer.out, ": ");
}

void json_text(JsonWriter& writer, std::string_view text) {
  scalar(writer, nlohmann::json(std::string(text)));
}

void json_text_or_null(JsonWriter& writer, std::string_view text) {
  if (text.empty()) return json_null(writer);
  json_text(writer, text);
}

void json_number(JsonWriter& writer, long long number) {
  scalar(writer, nlohmann::json(number));
}

void json_number_or_null(JsonWriter& writer, long long number) {
  if (number == 0) return json_null(writer);
  json_number(writer, number);
}

void json_null(JsonWriter& writer) {
  scalar(writer, nlohmann::json(nullptr));
}

void json_bool(JsonWriter& writer, bool value) {
  scalar(writer, nlohmann::json(value));
}

} // namespace ztd_audit
