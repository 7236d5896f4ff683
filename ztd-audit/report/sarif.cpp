/*
 * Streams findings and hints as one SARIF 2.1.0 log, in which each archive is a run with its own
 * rule table and results. SarifWriter takes the calls in order: the output begins, then for each
 * archive its beginning, its findings and its end, and then the output ends. The helpers write
 * straight through one JsonWriter, so nothing can be reordered later, and objects and arrays that
 * one function leaves open are closed by its counterpart. Results refer to rules by position, so
 * the index computations and the order in which the rule table is written have to agree.
 */
#include "ztd-audit/report/sarif.h"

#include "ztd-audit/report/alerts.h"
#include "ztd-audit/report/writer.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace ztd_audit {
namespace {

using findings::Kind;
using findings::Severity;

constexpr std::string_view k_schema = "https://json.schemastore.org/sarif-2.1.0.json";
// The project's public address, which the build may name; none by default.
constexpr std::string_view k_homepage = ZTD_HOMEPAGE;

// The kinds whose findings a run's results can have are the rules, in the order of the kinds;
// the hints' rules follow. A cut value is told as a hint, and a replayed line is refaudit's
// alone.
constexpr std::size_t k_kinds = std::size(findings::texts::k_forms);

// Adds each comparison as 0 or 1. It is constexpr so that the first hint rule's position is fixed
// at compile time from the same trait that selects the rules.
constexpr std::size_t count_result_kinds() {
  std::size_t count = 0;
  for (const findings::Form& form : findings::texts::k_forms)
    count += (form.about.traits & findings::k_sarif_rule) != 0;
  return count;
}
constexpr std::size_t k_hint_rules = count_result_kinds();

// Relies on the values of Kind running from 0 in the order of k_forms; a table in another order
// would pair a kind with another kind's trait and texts.
Kind kind_at(std::size_t index) {
  return static_cast<Kind>(index);
}

// SARIF has no level for an efficiency message, so it shares "note" with plain notes; the exact
// severity is kept under "properties".
const char* level_of(Severity severity) {
  switch (severity) {
  case Severity::Error:
    return "error";
  case Severity::Warning:
    return "warning";
  case Severity::Efficiency:
  case Severity::Note:
    break;
  }
  return "note";
}

// The position of a kind's rule in the table that write_tool writes, found by counting the rule
// kinds before it. If the first three kinds are a rule, no rule and a rule, the third has index 1.
// The kinds skipped here must be the ones skipped there.
std::size_t rule_index(Kind kind) {
  std::size_t index = 0;
  for (std::size_t i = 0; i < k_kinds && kind_at(i) != kind; ++i)
    index += findings::has_trait(kind_at(i), findings::k_sarif_rule);
  return findings::has_trait(kind, findings::k_sarif_rule) ? index : 0;
}

// An object of one text member, such as {"text": ...}.
void text_object(JsonWriter& json, std::string_view key, std::string_view text) {
  json_begin_object(json);
  json_key(json, key);
  json_text(json, text);
  json_end_object(json);
}

// A rule of a kind: its texts, the help that code scanning shows with each of its results (what
// the kind means for the game and what to do), and its level.
void write_rule(JsonWriter& json, std::string_view id, std::string_view summary,
                std::string_view description, std::string_view explanation, Severity severity) {
  json_begin_object(json);
  json_key(json, "id");
  json_text(json, id);
  json_key(json, "shortDescription");
  text_object(json, "text", summary);
  json_key(json, "fullDescription");
  text_object(json, "text", description);
  // The explanation is plain sentences, which read the same as Markdown.
  json_key(json, "help");
  json_begin_object(json);
  json_key(json, "text");
  json_text(json, explanation);
  json_key(json, "markdown");
  json_text(json, explanation);
  json_end_object(json);
  json_key(json, "defaultConfiguration");
  text_object(json, "level", level_of(severity));
  // Without a homepage the member is left out altogether, as an empty string would not be a usable
  // address.
  if (!k_homepage.empty()) {
    json_key(json, "helpUri");
    json_text(json, k_homepage);
  }
  json_key(json, "properties");
  text_object(json, "severity", findings::severity_name(severity));
  json_end_object(json);
}

// Writes the whole rule table, for every run, since a result's index counts within its own run.
// The kinds' rules must come first and the hints' after them: rule_index and k_hint_rules count on
// that order.
void write_tool(JsonWriter& json) {
  json_begin_object(json);
  json_key(json, "driver");
  json_begin_object(json);
  json_key(json, "name");
  json_text(json, "ztd-audit");
  json_key(json, "version");
  json_text(json, ZTD_VERSION);
  json_key(json, "semanticVersion");
  json_text(json, ZTD_VERSION);
  if (!k_homepage.empty()) {
    json_key(json, "informationUri");
    json_text(json, k_homepage);
  }
  json_key(json, "rules");
  json_begin_array(json);
  for (std::size_t i = 0; i < k_kinds; ++i) {
    const Kind kind = kind_at(i);
    if (!findings::has_trait(kind, findings::k_sarif_rule)) continue;
    const findings::About& about = findings::about(kind);
    write_rule(json, findings::kind_name(kind), about.summary, about.description, about.explanation,
               about.severity);
  }
  // The id built here has to equal the one that sarif_write_hint builds from a hint's kind, or
  // results would name a rule that the table lacks.
  for (const HintForm& form : k_hint_forms)
    write_rule(json, "hint/" + std::string(form.name), form.summary, form.description,
               form.explanation, Severity::Note);
  json_end_array(json);
  json_end_object(json);
  json_end_object(json);
}

// Takes both forms on every platform. A drive needs a separator after its colon: "C:/zoo" is
// absolute, but "C:zoo" is relative to the drive's current folder.
bool is_absolute(std::string_view path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/') &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || (!path.empty() && path[0] == '/');
}

// A file of the repository at a line: a relative path is relative to the folder that the run
// started in, which code scanning takes as the repository's top when ztd-audit runs there.
void write_physical_location(JsonWriter& json, const AlertPlace& place) {
  json_begin_object(json);
  json_key(json, "artifactLocation");
  text_object(json, "uri", uri_of_path(place.path));
  json_key(json, "region");
  // The deepest nesting here, nine levels: log, runs, run, results, result, locations, location,
  // physical location and region. Any deeper layout has to stay within JsonWriter::k_deepest,
  // which is 16.
  json_begin_object(json);
  json_key(json, "startLine");
  json_size(json, place.line);
  json_end_object(json);
  json_end_object(json);
}

// "locations": the one place of a result, with the member of an archive that it is about as
// its logical location.
void write_locations(JsonWriter& json, const AlertPlace& place) {
  json_key(json, "locations");
  json_begin_array(json);
  json_begin_object(json);
  json_key(json, "physicalLocation");
  write_physical_location(json, place);
  if (!place.member.empty()) {
    json_key(json, "logicalLocations");
    json_begin_array(json);
    json_begin_object(json);
    json_key(json, "name");
    json_text(json, place.member);
    json_key(json, "fullyQualifiedName");
    // For the member animals/lion/a.ani of mods/lion.ztd this gives
    // "mods/lion.ztd/animals/lion/a.ani", which tells apart members of the same name in different
    // archives.
    json_text(json, place.path + "/" + place.member);
    json_key(json, "kind");
    json_text(json, "resource");
    json_end_object(json);
    json_end_array(json);
  }
  json_end_object(json);
  json_end_array(json);
}

// Each run's "automationDetails": "ztd-audit/NAME/" for the archive or folder NAME, with a
// number after the name for a later archive of the same name, so that code scanning keeps
// each archive's alerts apart.
std::string automation_id(std::string_view archive, std::vector<std::string>& taken) {
  // Drops trailing separators so that "mods/" is named "mods". One character is always kept; "/"
  // alone then has nothing after its slash and ends up as "folder".
  while (archive.size() > 1 && (archive.back() == '/' || archive.back() == k_path_separator))
    archive.remove_suffix(1);
  // Where the separator is a backslash, either slash ends a folder; elsewhere a backslash can be
  // part of a file's name and is kept.
  const std::size_t slash = archive.find_last_of(k_path_separator == '/' ? "/" : "/\\");
  std::string name(slash == std::string_view::npos ? archive : archive.substr(slash + 1));
  if (name.empty() || name == "." || name == "..") name = "folder";
  std::string id = "ztd-audit/" + name + "/";
  // After a/lion.ztd, b/lion.ztd gets "ztd-audit/lion.ztd-2/". Each candidate is looked up again,
  // since an archive may itself be called lion.ztd-2. The numbers depend on the order in which the
  // archives are given.
  for (int number = 2; std::find(taken.begin(), taken.end(), id) != taken.end(); ++number)
    id = "ztd-audit/" + name + "-" + std::to_string(number) + "/";
  taken.push_back(id);
  return id;
}

// The members of a result before its locations.
void write_result_start(JsonWriter& json, std::string_view rule, std::size_t index,
                        std::string_view level, std::string_view message) {
  // This object stays open for the caller to add its other members and close.
  json_begin_object(json);
  json_key(json, "ruleId");
  json_text(json, rule);
  json_key(json, "ruleIndex");
  json_size(json, index);
  json_key(json, "level");
  json_text(json, level);
  json_key(json, "message");
  text_object(json, "text", message);
}

} // namespace

std::string uri_of_path(std::string_view path) {
  static constexpr char k_hex[] = "0123456789ABCDEF";
  std::string uri;
  // is_absolute is false for an empty path, so the first character is read only when there is one.
  const bool drive = is_absolute(path) && path[0] != '/';
  if (is_absolute(path)) uri = drive ? "file:///" : "file://";
  for (const char c : path) {
    // A plain char may be negative for bytes above 127, which would index k_hex out of range; as
    // unsigned, each half is 0 to 15. The UTF-8 bytes C3 A9 become "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~' || byte == '/';
    if (unreserved) {
      uri += c;
    } else if (drive && (byte == '\\' || (byte == ':' && uri.size() == 9))) {
      uri += byte == '\\' ? '/' : ':';
    } else {
      uri += '%';
      uri += k_hex[byte >> 4];
      uri += k_hex[byte & 15];
    }
  }
  return uri;
}

namespace {

// Leaves the log object and its "runs" array open; sarif_end_log closes them.
void sarif_start_log(JsonWriter& json) {
  json_begin_object(json);
  json_key(json, "$schema");
  json_text(json, k_schema);
  json_key(json, "version");
  json_text(json, "2.1.0");
  json_key(json, "runs");
  json_begin_array(json);
}

// Leaves the run and its "results" array open, so that results can follow until sarif_end_run. The
// tool goes first, and with it the rules that the results point to.
void sarif_start_run(JsonWriter& json, const std::string& automation) {
  json_begin_object(json);
  json_key(json, "tool");
  write_tool(json);
  json_key(json, "automationDetails");
  text_object(json, "id", automation);
  json_key(json, "results");
  json_begin_array(json);
}

// "suppressions" of a result, in a run that has ignore rules or a baseline: the one that set it
// aside, or none for a result that stands.
void write_suppressions(JsonWriter& json, const Places& places, std::uint16_t mark) {
  if (places.suppressions == nullptr) return;
  json_key(json, "suppressions");
  json_begin_array(json);
  const SuppressionReason* reason = suppression_of(places.suppressions, mark);
  // A standing result gets an empty array rather than no member, which in SARIF says that it is
  // known not to be suppressed.
  if (reason == nullptr) return json_end_array(json);
  json_begin_object(json);
  json_key(json, "kind");
  // SARIF's word for a suppression kept outside the audited file, as against "inSource".
  json_text(json, "external");
  json_key(json, "justification");
  json_text(json, suppression_text(*reason));
  json_end_object(json);
  json_end_array(json);
}

// "partialFingerprints", which keep an alert the same from run to run.
void write_fingerprint(JsonWriter& json, const std::string& fingerprint) {
  json_key(json, "partialFingerprints");
  text_object(json, "ztdAudit/v1", fingerprint);
}

void sarif_write_finding(JsonWriter& json, const Places& places, Fingerprints& fingerprints,
                         const Found& found, std::string_view config) {
  // The kind's name serves as the rule's id, just as write_tool writes it, and as part of the
  // fingerprint.
  const std::string_view kind = findings::kind_name(found.kind);
  const AlertPlace place = alert_place(places, found.member, found.file, found.line);
  write_result_start(json, kind, rule_index(found.kind), level_of(found.severity),
                     alert_message(place, found.line, full_message(found)));
  write_locations(json, place);
  if (!found.related_member.empty()) {
    const AlertPlace related =
        alert_place(places, found.related_member, member_file(places, found.related_member), 0);
    json_key(json, "relatedLocations");
    json_begin_array(json);
    json_begin_object(json);
    json_key(json, "id");
    // Ids need to differ only within one result, and there is a single related location.
    json_number(json, 1);
    json_key(json, "physicalLocation");
    write_physical_location(json, related);
    json_key(json, "message");
    text_object(json, "text",
                related.member.empty()
                    ? "The earlier file with the same CRC-32"
                    : "The earlier file with the same CRC-32, " + related.member);
    json_end_object(json);
    json_end_array(json);
  }
  write_fingerprint(json,
                    fingerprints.next(kind, config,
                                      fingerprint_file(place, found.member, found.file, false),
                                      found.line));
  write_suppressions(json, places, found.suppression);
  json_key(json, "properties");
  json_begin_object(json);
  json_key(json, "severity");
  json_text(json, findings::severity_name(found.severity));
  if (!config.empty()) {
    json_key(json, "config");
    json_text(json, config);
  }
  if (!found.member.empty()) {
    json_key(json, "member");
    json_text(json, found.member);
  }
  if (!path_of(found).empty()) {
    json_key(json, "path");
    json_text(json, path_of(found));
  }
  // A size of 0 can be real, so the flag decides whether sizes are written, not their values.
  if (found.sized) {
    json_key(json, "size");
    json_size(json, found.size);
    json_key(json, "storedSize");
    json_size(json, found.stored_size);
  }
  if (!found.keep.empty()) {
    json_key(json, "keep");
    json_text(json, found.keep);
  }
  json_end_object(json);
  json_end_object(json);
}

void sarif_write_hint(JsonWriter& json, const Places& places, Fingerprints& fingerprints,
                      const Hint& hint) {
  const HintForm* form = hint_form_named(hint.kind);
  // A hint's rule follows all the kinds' rules, at its form's position in k_hint_forms: with 20
  // kinds' rules, the third form has index 22.
  const std::size_t index =
      k_hint_rules +
      (form != nullptr ? static_cast<std::size_t>(form - k_hint_forms) : k_hint_kinds);
  const std::string rule = "hint/" + std::string(hint.kind);
  const AlertPlace place = alert_place(places, hint.member, hint.file, hint.line);
  write_result_start(json, rule, index, "note", alert_message(place, hint.line, hint.message));
  write_locations(json, place);
  write_fingerprint(json, fingerprints.next(rule, "",
                                            fingerprint_file(place, hint.member, hint.file, false),
                                            hint.line));
  write_suppressions(json, places, hint.suppression);
  json_key(json, "properties");
  json_begin_object(json);
  json_key(json, "severity");
  json_text(json, "note");
  // Tells a hint from a finding of severity note, whose level and severity are the same.
  json_key(json, "hint");
  json_bool(json, true);
  json_end_object(json);
  json_end_object(json);
}

void sarif_end_run(JsonWriter& json) {
  json_end_array(json);
  json_end_object(json);
}

// With no archive between start and end, "runs" is an empty array and the log is still complete.
// The line feed is added here because closing the outermost object writes none after it.
void sarif_end_log(JsonWriter& json) {
  json_end_array(json);
  json_end_object(json);
  write_text(*json.out, "\n");
}

// Holds what has to last between calls: the JSON position for the whole output, the automation ids
// of all runs, and the places and fingerprints of the current archive.
class SarifWriter final : public Writer {
public:
  // The writer's output must be set before the first call, since every JSON function writes
  // through that pointer.
  explicit SarifWriter(common::Output& out) : Writer(out, {}) { json_.out = &out; }

  void begin_output() override { sarif_start_log(json_); }
  void end_output() override { sarif_end_log(json_); }

  void begin_archive(const Places& places, std::uint64_t) override {
    places_ = &places;
    // Starting afresh keeps an archive's fingerprints independent of the archives audited before
    // it in the same output.
    fingerprints_ = Fingerprints();
    sarif_start_run(json_, automation_id(places.archive, automations_));
  }

  void config(const AuditedConfig& config) override {
    for (const Found& found : config.found)
      sarif_write_finding(json_, *places_, fingerprints_, found, config.heading);
  }

  void archive_finding(const Found& found) override {
    // Belongs to no config, so the empty name leaves out the "config" property and goes into the
    // fingerprint as it is.
    sarif_write_finding(json_, *places_, fingerprints_, found, "");
  }

  void end_archive(const RunEnd& end) override {
    // Hints are results too, so they must go out before the run's array of results is closed.
    for (const Hint& hint : end.hints) sarif_write_hint(json_, *places_, fingerprints_, hint);
    sarif_end_run(json_);
  }

private:
  JsonWriter json_;
  // Borrowed from begin_archive, not owned: the places must live until end_archive returns, and no
  // finding may come before the pointer is set.
  const Places* places_ = nullptr;
  Fingerprints fingerprints_;
  std::vector<std::string> automations_; // the runs' automation ids so far
};

} // namespace

std::unique_ptr<Writer> make_sarif_writer(common::Output& out) {
  return std::make_unique<SarifWriter>(out);
}

} // namespace ztd_audit
