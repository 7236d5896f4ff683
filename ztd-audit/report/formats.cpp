#include "report/formats.h"

#include <nlohmann/json.hpp>

namespace ztd_audit {
namespace {

using findings::Severity;
using Json = nlohmann::ordered_json;

std::string counted(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// GitHub's workflow commands end a value at a line end, and a property also at ':' and ','.
std::string github_escaped(std::string_view text, bool property) {
  std::string out;
  for (const char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

void write_github_command(common::Output& out, Severity severity, const char* title,
                          const std::string& file, std::size_t line, const std::string& message,
                          Style style) {
  const char* command = severity == Severity::Error     ? "::error"
                        : severity == Severity::Warning ? "::warning"
                                                        : "::notice";
  std::string text = command;
  text += " file=" + github_escaped(file, true);
  if (line != 0) text += ",line=" + std::to_string(line);
  if (title != nullptr) text += ",title=" + github_escaped(title, true);
  text += "::" + github_escaped(message, false);
  write_text(out, shown(text, style) + "\n");
}

Json text_or_null(const std::string& text) {
  return text.empty() ? Json(nullptr) : Json(text);
}

Json line_or_null(std::size_t line) {
  return line == 0 ? Json(nullptr) : Json(line);
}

Json json_totals(const Totals& totals) {
  return {{"errors", totals.errors},
          {"warnings", totals.warnings},
          {"efficiency", totals.efficiency},
          {"notes", totals.notes}};
}

Json json_finding(const Found& found) {
  Json related = nullptr;
  if (!found.related.empty())
    related = {{"path", found.related}, {"member", text_or_null(found.related_member)}};
  return {{"severity", findings::severity_name(found.severity)},
          {"kind", findings::kind_name(found.kind)},
          {"path", found.path},
          {"member", text_or_null(found.member)},
          {"file", found.file},
          {"line", line_or_null(found.line)},
          {"related", related},
          {"message", found.message},
          {"report", text_or_null(found.report_line)}};
}

Json json_config(const AuditedConfig& config) {
  Json list = Json::array();
  for (const Found& found : config.found) list.push_back(json_finding(found));
  return {{"config", config.heading},    {"member", text_or_null(config.member)},
          {"file", config.file},         {"internal_name", config.internal_name},
          {"findings", std::move(list)}, {"totals", json_totals(config.totals)}};
}

Json json_hints(const std::vector<Hint>& hints) {
  Json list = Json::array();
  for (const Hint& hint : hints)
    list.push_back({{"severity", "note"},
                    {"kind", hint.kind},
                    {"member", text_or_null(hint.member)},
                    {"file", hint.file},
                    {"line", line_or_null(hint.line)},
                    {"message", hint.message}});
  return list;
}

// The value as the whole document's dump would lay it out at `depth`: its lines after the
// first indented by two blanks a level, and with `indent_first`, its first line too.
std::string nested(const Json& value, int depth, bool indent_first) {
  const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
  std::string out = indent_first ? indent : "";
  for (const char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

void write_long_config(common::Output& out, const AuditedConfig& config, Style style) {
  std::string line;
  for (const Found& found : config.found) {
    line = shown(file_and_line(found.file, found.line), style) + ": ";
    if (style.colour) line += colour_of(found.severity);
    line += findings::severity_name(found.severity);
    line += ":";
    if (style.colour) line += k_colour_end;
    line += " " + shown(found.message, style) + "\n";
    write_text(out, line);
  }
}

void write_github_config(common::Output& out, const AuditedConfig& config, Style style) {
  for (const Found& found : config.found) {
    const char* title = found.severity == Severity::Efficiency ? "efficiency"
                        : found.severity == Severity::Note     ? "note"
                                                               : nullptr;
    write_github_command(out, found.severity, title, found.file, found.line, found.message, style);
  }
}

} // namespace

bool has_finding_at(const Totals& totals, Severity severity) {
  switch (severity) {
  case Severity::Efficiency:
    if (totals.efficiency > 0) return true;
    [[fallthrough]];
  case Severity::Warning:
    if (totals.warnings > 0) return true;
    [[fallthrough]];
  case Severity::Error:
    return totals.errors > 0;
  case Severity::Note:
    break;
  }
  return false;
}

void write_run_start(common::Output& out, Format format, const std::string& archive) {
  if (format != Format::Json) return;
  write_text(out, "{\n  \"archive\": " + nested(Json(archive), 1, false) + ",\n  \"configs\": [");
}

void write_config(common::Output& out, Format format, const AuditedConfig& config, bool first,
                  Style style) {
  switch (format) {
  case Format::Report:
    break;
  case Format::Long:
    write_long_config(out, config, style);
    break;
  case Format::Json:
    write_text(out, first ? "\n" : ",\n");
    write_text(out, nested(json_config(config), 2, true));
    break;
  case Format::Github:
    write_github_config(out, config, style);
    break;
  }
}

void write_run_end(common::Output& out, Format format, bool any_config,
                   const std::vector<Hint>& hints, const Totals& totals, Style style) {
  switch (format) {
  case Format::Report:
    break;
  case Format::Long:
    write_text(out, "totals: " + counted(totals.errors, "error", "errors") + ", " +
                        counted(totals.warnings, "warning", "warnings") + ", " +
                        counted(totals.efficiency, "efficiency message", "efficiency messages") +
                        ", " + counted(totals.notes, "note", "notes") + "\n");
    break;
  case Format::Json:
    write_text(out, any_config ? "\n  ],\n" : "],\n");
    write_text(out, "  \"hints\": " + nested(json_hints(hints), 1, false) + ",\n");
    write_text(out, "  \"totals\": " + nested(json_totals(totals), 1, false) + "\n}\n");
    break;
  case Format::Github:
    for (const Hint& hint : hints)
      write_github_command(out, Severity::Note, "hint", hint.file, hint.line, hint.message, style);
    break;
  }
}

void write_hints(std::FILE* file, const std::vector<Hint>& hints, Style style) {
  for (const Hint& hint : hints) {
    const std::string text =
        "ztd-audit: hint: " + file_and_line(hint.file, hint.line) + ": " + hint.message;
    std::fprintf(file, "%s\n", shown(text, style).c_str());
  }
}

void write_note_count(std::FILE* file, const Totals& totals) {
  if (totals.notes == 0) return;
  std::fprintf(
      file,
      "ztd-audit: note: %s outside the animal's folder passed over; --format long shows them\n",
      counted(totals.notes, "missing reference", "missing references").c_str());
}

} // namespace ztd_audit
