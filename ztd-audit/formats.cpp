/*
 * Turns located findings and hints into text, either through a common::Output (long, GitHub
 * commands, JSON) or with fprintf to a stdio stream. Each writer walks the configs in order and
 * each config's findings in order, so the output follows the order in which they were collected.
 * Every total comes from count_findings at the time of writing and is stored nowhere, so a finding
 * erased from a config beforehand is missing from the counts too. Control characters are handled
 * by shown(), applied to the text before colour sequences and the closing line feed are added.
 */
#include "formats.h"

#include <nlohmann/json.hpp>

namespace ztd_audit {
namespace {

using findings::Severity;

// Only 1 takes the singular: 0 gives "0 errors", 1 gives "1 error".
std::string counted(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// GitHub's workflow commands end a value at a line end, and a property also at ':' and ','.
std::string github_escaped(std::string_view text, bool property) {
  // One pass over the input, so the '%' of a sequence just added is not escaped again. As a
  // property, "a:b,c" becomes "a%3Ab%2Cc"; as a message it stays as it is.
  std::string out;
  for (const char c : text) {
    // A literal '%' has to be escaped as well, or a file name holding "%0A" would be decoded into
    // a line feed.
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

// Builds one command on one line. `title` may be null and `line` 0, and the property is then left
// out; `file` is always given, which is why the later properties can start with a comma.
void write_github_command(common::Output& out, Severity severity, const char* title,
                          const std::string& file, std::size_t line, const std::string& message,
                          Style style) {
  // Efficiency and Note both end up as ::notice, so callers tell them apart by the title.
  const char* command = severity == Severity::Error     ? "::error"
                        : severity == Severity::Warning ? "::warning"
                                                        : "::notice";
  std::string text = command;
  text += " file=" + github_escaped(file, true);
  if (line != 0) text += ",line=" + std::to_string(line);
  if (title != nullptr) text += ",title=" + github_escaped(title, true);
  text += "::" + github_escaped(message, false);
  // The escaping above comes first, so a line feed in a message reaches shown() as "%0A" and not
  // as a control character. The command's own line feed is added last, outside both.
  write_text(out, shown(text, style) + "\n");
}

// Absent text is "" in Found and Hint but null in the JSON, so that a reader can tell it from a
// name.
nlohmann::ordered_json text_or_null(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

// Lines count from 1, so 0 is free to mean that there is none.
nlohmann::ordered_json line_or_null(std::size_t line) {
  return line == 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(line);
}

// A list of key and value pairs becomes an object, and ordered_json keeps the keys in the order
// written here.
nlohmann::ordered_json json_totals(const Totals& totals) {
  return {{"errors", totals.errors},
          {"warnings", totals.warnings},
          {"efficiency", totals.efficiency},
          {"notes", totals.notes}};
}

nlohmann::ordered_json json_finding(const Found& found) {
  // Stays null unless the finding names a second path; otherwise it is an object whose member may
  // itself be null.
  nlohmann::ordered_json related = nullptr;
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

} // namespace

// The switch names each severity and has no default, so a compiler can warn when a new one is not
// counted.
Totals count_findings(const std::vector<Found>& found) {
  Totals totals;
  for (const Found& each : found) {
    switch (each.severity) {
    case Severity::Error:
      ++totals.errors;
      break;
    case Severity::Warning:
      ++totals.warnings;
      break;
    case Severity::Efficiency:
      ++totals.efficiency;
      break;
    case Severity::Note:
      ++totals.notes;
      break;
    }
  }
  return totals;
}

// Sums the per-config counts, so the grand total agrees with the totals that write_json gives for
// each config.
Totals count_findings(const std::vector<AuditedConfig>& configs) {
  Totals totals;
  for (const AuditedConfig& config : configs) {
    const Totals one = count_findings(config.found);
    totals.errors += one.errors;
    totals.warnings += one.warnings;
    totals.efficiency += one.efficiency;
    totals.notes += one.notes;
  }
  return totals;
}

bool has_finding_at(const std::vector<AuditedConfig>& configs, Severity severity) {
  // Notes are answered before the search, since the comparison below would otherwise accept any
  // finding at all.
  if (severity == Severity::Note) return false;
  for (const AuditedConfig& config : configs)
    for (const Found& found : config.found)
      if (found.severity <= severity) return true;
  return false;
}

void write_long(common::Output& out, const std::vector<AuditedConfig>& configs, Style style) {
  std::string line;
  for (const AuditedConfig& config : configs) {
    for (const Found& found : config.found) {
      // The file and the message go through shown() separately, with the colour sequences added
      // between them; passing the finished line through it would turn their escape characters into
      // visible text.
      line = shown(file_and_line(found.file, found.line), style) + ": ";
      if (style.colour) line += colour_of(found.severity);
      line += findings::severity_name(found.severity);
      line += ":";
      if (style.colour) line += k_colour_end;
      line += " " + shown(found.message, style) + "\n";
      write_text(out, line);
    }
  }
  const Totals totals = count_findings(configs);
  write_text(out, "totals: " + counted(totals.errors, "error", "errors") + ", " +
                      counted(totals.warnings, "warning", "warnings") + ", " +
                      counted(totals.efficiency, "efficiency message", "efficiency messages") +
                      ", " + counted(totals.notes, "note", "notes") + "\n");
}

void write_github(common::Output& out, const std::vector<AuditedConfig>& configs,
                  const std::vector<Hint>& hints, Style style) {
  for (const AuditedConfig& config : configs) {
    for (const Found& found : config.found) {
      // Errors and warnings have a command of their own and need no title.
      const char* title = found.severity == Severity::Efficiency ? "efficiency"
                          : found.severity == Severity::Note     ? "note"
                                                                 : nullptr;
      write_github_command(out, found.severity, title, found.file, found.line, found.message,
                           style);
    }
  }
  for (const Hint& hint : hints)
    write_github_command(out, Severity::Note, "hint", hint.file, hint.line, hint.message, style);
}

void write_json(common::Output& out, const std::string& archive,
                const std::vector<AuditedConfig>& configs, const std::vector<Hint>& hints) {
  nlohmann::ordered_json document;
  document["archive"] = archive;
  // Set to an array explicitly, so a run without configs gives [] and not null.
  document["configs"] = nlohmann::ordered_json::array();
  for (const AuditedConfig& config : configs) {
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const Found& found : config.found) findings.push_back(json_finding(found));
    // The totals are counted from config.found, not from the JSON array, which is moved from in
    // this same expression.
    document["configs"].push_back({{"config", config.heading},
                                   {"member", text_or_null(config.member)},
                                   {"file", config.file},
                                   {"internal_name", config.internal_name},
                                   {"findings", std::move(findings)},
                                   {"totals", json_totals(count_findings(config.found))}});
  }
  document["hints"] = nlohmann::ordered_json::array();
  for (const Hint& hint : hints)
    document["hints"].push_back({{"severity", "note"},
                                 {"kind", hint.kind},
                                 {"member", text_or_null(hint.member)},
                                 {"file", hint.file},
                                 {"line", line_or_null(hint.line)},
                                 {"message", hint.message}});
  document["totals"] = json_totals(count_findings(configs));
  write_text(out, document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  write_text(out, "\n");
}

void write_hints(std::FILE* file, const std::vector<Hint>& hints, Style style) {
  for (const Hint& hint : hints) {
    const std::string text =
        "ztd-audit: hint: " + file_and_line(hint.file, hint.line) + ": " + hint.message;
    // The line feed is in the format string, so shown() does not see it.
    std::fprintf(file, "%s\n", shown(text, style).c_str());
  }
}

void write_note_count(std::FILE* file, const std::vector<AuditedConfig>& configs) {
  // Counts every finding of severity Note, whatever its kind, so the value_cut notes must already
  // be gone for the wording below to fit; find_hints takes them out.
  const long long notes = count_findings(configs).notes;
  if (notes == 0) return;
  std::fprintf(
      file,
      "ztd-audit: note: %s outside the animal's folder passed over; --format long shows them\n",
      counted(notes, "missing reference", "missing references").c_str());
}

} // namespace ztd_audit
