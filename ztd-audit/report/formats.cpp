#include "report/formats.h"

namespace ztd_audit {
namespace {

using findings::Severity;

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

void write_totals(JsonWriter& json, const Totals& totals) {
  json_begin_object(json);
  json_key(json, "errors");
  json_number(json, totals.errors);
  json_key(json, "warnings");
  json_number(json, totals.warnings);
  json_key(json, "efficiency");
  json_number(json, totals.efficiency);
  json_key(json, "notes");
  json_number(json, totals.notes);
  json_end_object(json);
}

void write_json_finding(JsonWriter& json, const Found& found) {
  json_begin_object(json);
  json_key(json, "severity");
  json_text(json, findings::severity_name(found.severity));
  json_key(json, "kind");
  json_text(json, findings::kind_name(found.kind));
  json_key(json, "path");
  json_text(json, found.path);
  json_key(json, "member");
  json_text_or_null(json, found.member);
  json_key(json, "file");
  json_text(json, found.file);
  json_key(json, "line");
  json_number_or_null(json, static_cast<long long>(found.line));
  json_key(json, "related");
  if (found.related.empty()) {
    json_null(json);
  } else {
    json_begin_object(json);
    json_key(json, "path");
    json_text(json, found.related);
    json_key(json, "member");
    json_text_or_null(json, found.related_member);
    json_end_object(json);
  }
  json_key(json, "message");
  json_text(json, found.message);
  json_key(json, "report");
  json_text_or_null(json, found.report_line);
  json_end_object(json);
}

void write_json_config(JsonWriter& json, const AuditedConfig& config) {
  json_begin_object(json);
  json_key(json, "config");
  json_text(json, config.heading);
  json_key(json, "member");
  json_text_or_null(json, config.member);
  json_key(json, "file");
  json_text(json, config.file);
  json_key(json, "internal_name");
  json_text(json, config.internal_name);
  json_key(json, "findings");
  json_begin_array(json);
  for (const Found& found : config.found) write_json_finding(json, found);
  json_end_array(json);
  json_key(json, "totals");
  write_totals(json, config.totals);
  json_end_object(json);
}

void write_json_hints(JsonWriter& json, const std::vector<Hint>& hints) {
  json_begin_array(json);
  for (const Hint& hint : hints) {
    json_begin_object(json);
    json_key(json, "severity");
    json_text(json, "note");
    json_key(json, "kind");
    json_text(json, hint.kind);
    json_key(json, "member");
    json_text_or_null(json, hint.member);
    json_key(json, "file");
    json_text(json, hint.file);
    json_key(json, "line");
    json_number_or_null(json, static_cast<long long>(hint.line));
    json_key(json, "message");
    json_text(json, hint.message);
    json_end_object(json);
  }
  json_end_array(json);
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

void write_run_start(RunWriter& writer, const std::string& archive) {
  if (writer.format != Format::Json) return;
  writer.json = JsonWriter{};
  writer.json.out = writer.out;
  json_begin_object(writer.json);
  json_key(writer.json, "archive");
  json_text(writer.json, archive);
  json_key(writer.json, "configs");
  json_begin_array(writer.json);
}

void write_config(RunWriter& writer, const AuditedConfig& config) {
  switch (writer.format) {
  case Format::Report:
    break;
  case Format::Long:
    write_long_config(*writer.out, config, writer.style);
    break;
  case Format::Json:
    write_json_config(writer.json, config);
    break;
  case Format::Github:
    write_github_config(*writer.out, config, writer.style);
    break;
  }
}

void write_run_end(RunWriter& writer, const std::vector<Hint>& hints, const Totals& totals) {
  common::Output& out = *writer.out;
  switch (writer.format) {
  case Format::Report:
    break;
  case Format::Long:
    write_text(out, "totals: " + counted(totals.errors, "error", "errors") + ", " +
                        counted(totals.warnings, "warning", "warnings") + ", " +
                        counted(totals.efficiency, "efficiency message", "efficiency messages") +
                        ", " + counted(totals.notes, "note", "notes") + "\n");
    break;
  case Format::Json:
    json_end_array(writer.json);
    json_key(writer.json, "hints");
    write_json_hints(writer.json, hints);
    json_key(writer.json, "totals");
    write_totals(writer.json, totals);
    json_end_object(writer.json);
    write_text(out, "\n");
    break;
  case Format::Github:
    for (const Hint& hint : hints)
      write_github_command(out, Severity::Note, "hint", hint.file, hint.line, hint.message,
                           writer.style);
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
