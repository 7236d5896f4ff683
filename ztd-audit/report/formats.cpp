/*
 * Writes an audit's findings, hints, member states and totals as JSON, workflow commands or plain
 * lines, and passes them to the SARIF and HTML writers for those formats. A RunWriter carries the
 * output, the format and the open JSON document from call to call. The calls must keep one order:
 * the output's start; for each archive the run's start, its configs, start_archive_findings, the
 * archive's findings and the run's end; then the output's end. JSON depends on it, since one call
 * opens an array that a later one closes. For Format::Report these calls write nothing.
 */
#include "ztd-audit/report/formats.h"

#include "ztd-audit/report/html.h"
#include "ztd-audit/report/sarif.h"

#include <algorithm>

namespace ztd_audit {
namespace {

using findings::Severity;

// Only a count of exactly 1 takes the singular: 0 gives "0 errors", 1 gives "1 error".
std::string counted(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// GitHub's workflow commands end a value at a line end, and a property also at ':' and ','.
std::string github_escaped(std::string_view text, bool property) {
  // The escapes go to a separate string in a single pass, so a '%' written here is not escaped
  // again: as a property, "a%b,c:d.pal" becomes "a%25b%2Cc%3Ad.pal".
  std::string out;
  for (const char c : text) {
    // A '%' in the text must be escaped too, or a name that holds "%0A" would be read back as a
    // line end.
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      // In a message ':' and ',' end nothing, so there they stay as they are.
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

// Puts one command on one line: the file, the line unless it is 0, the title unless it is null,
// then the message. The properties before the second "::" get the stricter escaping, the message
// the looser one. Severities below a warning share ::notice.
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
  // Line ends in the values have become %0D and %0A by now, so the one added here is what closes
  // the command.
  write_text(out, shown(text, style) + "\n");
}

// archive_bytes is null for one config's totals and set for a whole archive's. When it is null the
// key is left out, not written as null.
void write_totals(JsonWriter& json, const Totals& totals, const std::uint64_t* archive_bytes) {
  json_begin_object(json);
  json_key(json, "errors");
  json_number(json, totals.errors);
  json_key(json, "warnings");
  json_number(json, totals.warnings);
  json_key(json, "efficiency");
  json_number(json, totals.efficiency);
  json_key(json, "notes");
  json_number(json, totals.notes);
  json_key(json, "unneeded_members");
  json_number(json, totals.unneeded_members);
  json_key(json, "unneeded_bytes");
  json_size(json, totals.unneeded_bytes);
  if (archive_bytes != nullptr) {
    json_key(json, "archive_bytes");
    json_size(json, *archive_bytes);
  }
  json_end_object(json);
}

// Writes the same keys in the same order for any finding, with null for what it lacks. Both the
// configs' findings and the archive's own go through here, so a change of fields reaches both
// arrays.
void write_json_finding(JsonWriter& json, const Found& found) {
  json_begin_object(json);
  json_key(json, "severity");
  json_text(json, findings::severity_name(found.severity));
  json_key(json, "kind");
  json_text(json, findings::kind_name(found.kind));
  json_key(json, "path");
  json_text_or_null(json, path_of(found));
  json_key(json, "member");
  json_text_or_null(json, found.member);
  json_key(json, "file");
  json_text(json, found.file);
  json_key(json, "line");
  json_number_or_null(json, static_cast<long long>(found.line));
  json_key(json, "size");
  // The flag decides, not the value: an empty member has a real size of 0, which must stay
  // distinct from having no size.
  if (found.sized) {
    json_size(json, found.size);
  } else {
    json_null(json);
  }
  json_key(json, "stored_size");
  if (found.sized) {
    json_size(json, found.stored_size);
  } else {
    json_null(json);
  }
  json_key(json, "related");
  // The related path alone decides between null and an object; inside the object the member can
  // still be null.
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
  json_key(json, "keep");
  json_text_or_null(json, found.keep);
  json_key(json, "needed_by");
  if (found.needed_by == nullptr) {
    json_null(json);
  } else {
    json_text(json, *found.needed_by);
  }
  json_key(json, "message");
  json_text(json, message_of(found));
  json_key(json, "report");
  json_text_or_null(json, report_line_of(found));
  json_end_object(json);
}

// Adds one complete object to the array that write_run_start left open. Its totals cover just this
// config, so they carry no archive size.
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
  write_totals(json, config.totals, nullptr);
  json_end_object(json);
}

// A hint has no severity field, so each is given as a note. Without hints the result is an empty
// array, not null.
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

void write_long_finding(common::Output& out, const Found& found, Style style) {
  // A finding about a whole file is at its line 1, as linters give such findings, so that an
  // editor's FILE:LINE matcher takes every line.
  const std::size_t line_number = found.line == 0 ? 1 : found.line;
  // The position and the message go through shown() apart from the colour codes, which are added
  // raw. Passed through it together, the colours' escape bytes could be turned into visible text
  // as well.
  std::string line = shown(file_and_line(found.file, line_number), style) + ": ";
  if (style.colour) line += colour_of(found.severity);
  line += findings::severity_name(found.severity);
  line += ":";
  if (style.colour) line += k_colour_end;
  line += " " + shown(full_message(found), style) + "\n";
  write_text(out, line);
}

// Efficiency messages and notes both end up as ::notice, so a title tells them apart; errors and
// warnings have commands of their own and get none.
void write_github_finding(common::Output& out, const Found& found, Style style) {
  const char* title = found.severity == Severity::Efficiency ? "efficiency"
                      : found.severity == Severity::Note     ? "note"
                                                             : nullptr;
  write_github_command(out, found.severity, title, found.file, found.line, full_message(found),
                       style);
}

// A config's findings get here only in the report, long and github forms, because write_config
// handles JSON, HTML and SARIF itself. The archive's own get here in all forms but HTML, which
// collects them first.
void write_finding(RunWriter& writer, const Found& found) {
  switch (writer.format) {
  case Format::Report:
    break;
  case Format::Long:
    write_long_finding(*writer.out, found, writer.style);
    break;
  case Format::Json:
    write_json_finding(writer.json, found);
    break;
  case Format::Github:
    write_github_finding(*writer.out, found, writer.style);
    break;
  case Format::Sarif:
    // Just the archive's own findings take this case, so there is no config heading to pass.
    sarif_write_finding(writer.json, *writer.places, found, full_message(found), "");
    break;
  case Format::Html:
    break;
  }
}

// The tool and the schema's version, the first fields of a document.
void write_json_tool(JsonWriter& json) {
  json_key(json, "tool");
  json_begin_object(json);
  json_key(json, "name");
  json_text(json, "ztd-audit");
  json_key(json, "version");
  json_text(json, ZTD_VERSION);
  json_end_object(json);
  json_key(json, "schema");
  json_number(json, k_json_schema);
}

// A member's name and sizes, the first fields of its object.
void write_member_fields(JsonWriter& json, const Member& member) {
  json_key(json, "name");
  json_text(json, member.name);
  json_key(json, "size");
  json_size(json, member.uncompressed_size);
  json_key(json, "stored_size");
  json_size(json, member.compressed_size);
}

// Verdicts are matched to members by index alone, so there must be one for each member, in the
// same order.
void write_json_members(JsonWriter& json, const RunEnd& end) {
  json_begin_array(json);
  const std::vector<Member>& members = *end.members;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberVerdict& verdict = (*end.verdicts)[i];
    json_begin_object(json);
    write_member_fields(json, members[i]);
    json_key(json, "state");
    json_text(json, state_name(verdict.state));
    json_key(json, "reason");
    // The reason of a needed member has no meaning whatever the field holds, so null is written in
    // its place.
    if (verdict.state == MemberState::Needed) {
      json_null(json);
    } else {
      json_text(json, findings::kind_name(verdict.reason));
    }
    json_end_object(json);
  }
  json_end_array(json);
}

void write_json_pruned(JsonWriter& json, const RunEnd& end) {
  // Without a cleaned copy the "pruned" key, already written by the caller, still needs a value.
  if (end.pruned == nullptr) return json_null(json);
  const Pruned& pruned = *end.pruned;
  json_begin_object(json);
  json_key(json, "out");
  json_text(json, pruned.out);
  json_key(json, "members");
  json_begin_array(json);
  // Here members holds indexes into the archive's member list, and reasons runs parallel to it:
  // entry k of one belongs to entry k of the other, so both must be equally long.
  for (std::size_t k = 0; k < pruned.members.size(); ++k) {
    json_begin_object(json);
    write_member_fields(json, (*end.members)[pruned.members[k]]);
    json_key(json, "reason");
    json_text(json, findings::kind_name(pruned.reasons[k]));
    json_end_object(json);
  }
  json_end_array(json);
  json_key(json, "size");
  json_size(json, pruned.size);
  json_key(json, "stored_size");
  json_size(json, pruned.stored_size);
  json_end_object(json);
}

} // namespace

// Each case falls through to the graver ones. For Efficiency with 0 efficiency messages and 1
// warning, the first test fails and the second returns true. Note leaves the switch at once and
// gives false whatever the counts.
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

void write_output_start(RunWriter& writer) {
  // A fresh JsonWriter drops the state of any earlier use, and it needs its output before anything
  // is written through it.
  writer.json = JsonWriter{};
  writer.json.out = writer.out;
  writer.runs = 0;
  if (writer.format == Format::Sarif) sarif_start_log(writer.json);
  if (writer.format == Format::Html) html_start_page(*writer.out);
  // One archive's document is opened by write_run_start and is the whole output. Several need an
  // outer object, whose array stays open for the runs until write_output_end.
  if (writer.format == Format::Json && writer.several) {
    json_begin_object(writer.json);
    write_json_tool(writer.json);
    json_key(writer.json, "archives");
    json_begin_array(writer.json);
  }
}

// Closes what write_output_start opened, so format and several must not change in between. The
// JSON's last line end is written here for several archives and in write_run_end for one.
void write_output_end(RunWriter& writer) {
  if (writer.format == Format::Sarif) sarif_end_log(writer.json);
  if (writer.format == Format::Html) html_end_page(*writer.out);
  if (writer.format == Format::Json && writer.several) {
    json_end_array(writer.json);
    json_end_object(writer.json);
    write_text(*writer.out, "\n");
  }
}

void write_run_start(RunWriter& writer, const Places& places, std::uint64_t archive_bytes) {
  // Only the address is kept, so places must stay alive until write_run_end returns; SARIF
  // findings and hints read it.
  writer.places = &places;
  writer.archive_findings.clear();
  if (writer.format == Format::Sarif) return sarif_start_run(writer.json, places);
  if (writer.format == Format::Html) return html_start_run(*writer.out, places, archive_bytes);
  if (writer.format != Format::Json) return;
  JsonWriter& json = writer.json;
  json_begin_object(json);
  write_json_tool(json);
  json_key(json, "archive");
  json_text(json, places.archive);
  // This array stays open for write_config to fill; start_archive_findings closes it.
  json_key(json, "configs");
  json_begin_array(json);
}

// JSON and HTML take the config as a unit. The other forms get its findings one at a time, and
// SARIF is given the heading with each of them, which write_finding does not know.
void write_config(RunWriter& writer, const AuditedConfig& config) {
  if (writer.format == Format::Json) return write_json_config(writer.json, config);
  if (writer.format == Format::Html) return html_write_config(*writer.out, config);
  if (writer.format == Format::Sarif) {
    for (const Found& found : config.found)
      sarif_write_finding(writer.json, *writer.places, found, full_message(found), config.heading);
    return;
  }
  for (const Found& found : config.found) write_finding(writer, found);
}

// Must be called even when no finding follows: it closes the configs' array and opens the one that
// write_run_end closes, so without it the JSON would lack its "findings" key.
void start_archive_findings(RunWriter& writer) {
  if (writer.format != Format::Json) return;
  json_end_array(writer.json);
  json_key(writer.json, "findings");
  json_begin_array(writer.json);
}

void write_archive_finding(RunWriter& writer, const Found& found) {
  // The page groups them by severity at the run's end; they are at most one per member.
  if (writer.format == Format::Html) return writer.archive_findings.push_back(found);
  write_finding(writer, found);
}

void write_run_end(RunWriter& writer, const RunEnd& end) {
  common::Output& out = *writer.out;
  const Totals& totals = end.totals;
  switch (writer.format) {
  case Format::Report:
    break;
  case Format::Long:
    // Written even when all counts are 0, so a run without findings still gives a line. Hints are
    // not part of this form.
    write_text(out, "totals: " + counted(totals.errors, "error", "errors") + ", " +
                        counted(totals.warnings, "warning", "warnings") + ", " +
                        counted(totals.efficiency, "efficiency message", "efficiency messages") +
                        ", " + counted(totals.notes, "note", "notes") + "; " +
                        unneeded_text(static_cast<std::size_t>(totals.unneeded_members),
                                      totals.unneeded_bytes, end.archive_bytes) +
                        "\n");
    break;
  case Format::Json:
    // Closes the array from start_archive_findings; the keys that follow belong to the archive's
    // object, opened in write_run_start.
    json_end_array(writer.json);
    json_key(writer.json, "hints");
    write_json_hints(writer.json, end.hints);
    json_key(writer.json, "repair");
    json_text_or_null(writer.json, end.repair);
    json_key(writer.json, "members");
    write_json_members(writer.json, end);
    json_key(writer.json, "pruned");
    write_json_pruned(writer.json, end);
    json_key(writer.json, "totals");
    write_totals(writer.json, totals, &end.archive_bytes);
    json_end_object(writer.json);
    // Among several archives this object is an element of an array, and the line end waits for
    // write_output_end.
    if (!writer.several) write_text(out, "\n");
    break;
  case Format::Github:
    for (const Hint& hint : end.hints)
      write_github_command(out, Severity::Note, "hint", hint.file, hint.line, hint.message,
                           writer.style);
    break;
  case Format::Sarif:
    // The hints go in while the run is still open, before sarif_end_run closes it.
    for (const Hint& hint : end.hints) sarif_write_hint(writer.json, *writer.places, hint);
    sarif_end_run(writer.json);
    break;
  case Format::Html:
    // The findings held back by write_archive_finding are used here and then dropped, so that the
    // next archive's part starts without them.
    html_end_run(out, writer.archive_findings, end);
    writer.archive_findings.clear();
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

void write_unneeded_count(std::FILE* file, const Totals& totals, std::uint64_t archive_bytes) {
  if (totals.unneeded_members == 0) return;
  std::fprintf(file, "ztd-audit: note: %s; --format long lists them\n",
               unneeded_text(static_cast<std::size_t>(totals.unneeded_members),
                             totals.unneeded_bytes, archive_bytes)
                   .c_str());
}

// Verb and pronoun follow the count: "1 member is" goes with "it", "2 members are" with "them".
void write_shared_count(std::FILE* file, std::size_t members) {
  if (members == 0) return;
  std::fprintf(file,
               "ztd-audit: note: %s also in another archive of the run; --format long lists %s\n",
               counted(static_cast<long long>(members), "member is", "members are").c_str(),
               members == 1 ? "it" : "them");
}

void write_pruned_list(std::FILE* file, const Pruned& pruned, const std::vector<Member>& members,
                       std::uint64_t archive_bytes, Style style) {
  // Measured on the names as shown, since making a control character visible lengthens a name
  // (byte 7 becomes "^G"). With the raw lengths the subtraction in the loop below could drop below
  // zero and wrap.
  std::size_t width = 0;
  for (const std::size_t index : pruned.members)
    width = std::max(width, shown(members[index].name, style).size());
  // The heading needs at least one entry, while the summary after the list is written for 0
  // members too.
  if (!pruned.members.empty())
    std::fprintf(file, "%s\n", shown("ztd-audit: left out of " + pruned.out + ":", style).c_str());
  for (std::size_t k = 0; k < pruned.members.size(); ++k) {
    const Member& member = members[pruned.members[k]];
    const std::string name = shown(member.name, style);
    // An empty string padded to the missing width fills up the name column. The size is the stored
    // one, like the total in the summary, because both are about space in the archive.
    std::fprintf(file, "  %s%*s  %9s  %s\n", name.c_str(), static_cast<int>(width - name.size()),
                 "", size_text(member.compressed_size).c_str(),
                 std::string(findings::kind_name(pruned.reasons[k])).c_str());
  }
  const std::size_t count = pruned.members.size();
  std::fprintf(file, "%s\n",
               shown("ztd-audit: wrote " + pruned.out + ", leaving out " + std::to_string(count) +
                         (count == 1 ? " member, " : " members, ") + size_text(pruned.stored_size) +
                         " of " + size_text(archive_bytes),
                     style)
                   .c_str());
  if (!pruned.repair.empty())
    std::fprintf(
        file, "%s\n",
        shown("ztd-audit: repaired in " + pruned.out + ": " + pruned.repair, style).c_str());
}

} // namespace ztd_audit
