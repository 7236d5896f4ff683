#include "ztd-audit/run/suppressions.h"

#include "common/glob.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/folder_reader.h"
#include "ztd-audit/report/writer.h"
#include "ztd-audit/run/settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ztd_audit {
namespace {

constexpr std::string_view k_blanks = " \t\r";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(k_blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(k_blanks);
  return text.substr(first, last - first + 1);
}

bool is_finding_kind(std::string_view name) {
  for (const findings::Form& form : findings::texts::k_forms)
    if (form.name == name) return true;
  return false;
}

bool is_rule_kind(std::string_view kind) {
  constexpr std::string_view k_hint = "hint/";
  if (kind == "*") return true;
  if (kind.substr(0, k_hint.size()) == k_hint)
    return hint_form_named(kind.substr(k_hint.size())) != nullptr;
  return is_finding_kind(kind);
}

// One line of an ignore file; false with `problem` set for a line that is no rule, and with
// `rule.kind` empty for a comment.
bool parse_rule(std::string_view line, IgnoreRule& rule, std::string& problem) {
  line = trimmed(line);
  if (line.empty() || line.front() == '#') return true;
  // The reason starts at the first '#' after a blank; a '#' in a glob stays in it.
  for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
    if (k_blanks.find(line[at - 1]) == std::string_view::npos) continue;
    rule.reason = std::string(trimmed(line.substr(at + 1)));
    line = trimmed(line.substr(0, at));
    break;
  }
  const std::size_t end = std::min(line.find_first_of(k_blanks), line.size());
  const std::string_view kind = line.substr(0, end);
  const std::string_view glob = trimmed(line.substr(end));
  if (!is_rule_kind(kind)) {
    problem = "unknown kind " + std::string(kind) +
              " (a finding's kind, hint/NAME or *; see ztd-audit --explain)";
    return false;
  }
  if (glob.empty()) {
    problem = "no path glob after the kind " + std::string(kind);
    return false;
  }
  rule.kind = std::string(kind);
  rule.glob = std::string(glob);
  return true;
}

bool rule_matches(const IgnoreRule& rule, std::string_view kind, const std::string& member,
                  const std::string& file) {
  if (rule.kind != "*" && rule.kind != kind) return false;
  return common::glob_matches(rule.glob, member.empty() ? file : member);
}

// The mark of the first rule that matches, or 0.
std::uint16_t rule_mark(IgnoreRules& rules, std::string_view kind, const std::string& member,
                        const std::string& file) {
  for (std::size_t i = 0; i < rules.rules.size(); ++i) {
    if (!rule_matches(rules.rules[i], kind, member, file)) continue;
    ++rules.rules[i].matched;
    return static_cast<std::uint16_t>(i + 2);
  }
  return 0;
}

using Json = nlohmann::json;

// A text field, or "" for null; false for anything else or a missing field.
bool text_field(const Json& object, const char* name, std::string& text) {
  const auto it = object.find(name);
  if (it == object.end()) return false;
  if (it->is_null()) {
    text.clear();
    return true;
  }
  if (!it->is_string()) return false;
  text = it->get<std::string>();
  return true;
}

// The findings of one array of an archive's document, as those of `config` ("" for the
// archive's own).
bool add_findings(const Json& findings, const std::string& config, Baseline& baseline) {
  if (!findings.is_array()) return false;
  std::string kind, member, message;
  for (const Json& finding : findings) {
    if (!finding.is_object() || !text_field(finding, "kind", kind) ||
        !text_field(finding, "member", member) || !text_field(finding, "message", message))
      return false;
    ++baseline.left[baseline_key(kind, config, member, message)];
  }
  return true;
}

bool add_archive(const Json& document, Baseline& baseline) {
  if (!document.is_object()) return false;
  const auto configs = document.find("configs");
  const auto findings = document.find("findings");
  if (configs == document.end() || !configs->is_array() || findings == document.end()) return false;
  std::string heading;
  for (const Json& config : *configs) {
    if (!config.is_object() || !text_field(config, "config", heading)) return false;
    const auto found = config.find("findings");
    if (found == config.end() || !add_findings(*found, heading, baseline)) return false;
  }
  return add_findings(*findings, "", baseline);
}

} // namespace

Problem parse_ignore_rules(std::string_view text, const std::string& file, IgnoreRules& rules) {
  rules.file = file;
  // A byte order mark, as some editors write, is no part of the first rule.
  constexpr std::string_view k_byte_order_mark = "\xEF\xBB\xBF";
  if (text.substr(0, k_byte_order_mark.size()) == k_byte_order_mark)
    text.remove_prefix(k_byte_order_mark.size());
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    IgnoreRule rule;
    std::string problem;
    if (!parse_rule(line, rule, problem))
      return {k_exit_bad_archive, file_and_line(file, number) + ": " + problem};
    if (rule.kind.empty()) continue;
    if (rules.rules.size() == k_most_ignore_rules)
      return {k_exit_bad_archive, file_and_line(file, number) + ": more than " +
                                      std::to_string(k_most_ignore_rules) + " rules"};
    rule.line = number;
    rules.rules.push_back(std::move(rule));
  }
  return {};
}

std::string baseline_key(std::string_view kind, std::string_view config, std::string_view member,
                         std::string_view message) {
  std::string key;
  key.reserve(kind.size() + config.size() + member.size() + message.size() + 3);
  for (const std::string_view part : {kind, config, member}) {
    key += part;
    key += '\0';
  }
  key += message;
  return key;
}

Problem parse_baseline(std::string_view text, const std::string& file, Baseline& baseline) {
  baseline.file = file;
  const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
  bool sound = document.is_object();
  if (sound) {
    const auto archives = document.find("archives");
    if (archives == document.end()) {
      sound = add_archive(document, baseline);
    } else {
      sound = archives->is_array();
      for (const Json& archive : *archives) sound = sound && add_archive(archive, baseline);
    }
  }
  if (!sound)
    return {k_exit_bad_archive,
            "--baseline: " + file + " is no JSON document of ztd-audit --format json"};
  return {};
}

Problem read_bounded_file(const std::string& path, std::size_t limit, const std::string& what,
                          const char* option, std::string& text) {
  const std::string named = what.empty() ? path : what + ": " + path;
  std::FILE* file = common::open_utf8(path, "rb");
  if (file == nullptr) return {k_exit_no_input, named + ": cannot be opened"};
  text.clear();
  char buffer[64 * 1024];
  bool failed = false;
  while (text.size() <= limit) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, got);
    if (got < sizeof buffer) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (failed) return {k_exit_bad_archive, named + ": cannot be read"};
  if (text.size() > limit) {
    std::string problem = named + " is larger than " + std::to_string(limit / k_mib) + " MiB";
    if (option != nullptr) problem += std::string("; see ") + option;
    return {k_exit_bad_archive, problem};
  }
  return {};
}

Problem read_archive_rules(const Run& run, std::size_t limit, bool& found, IgnoreRules& rules) {
  found = false;
  const std::string file = member_file(run.places, k_ignore_file);
  std::string text;
  if (run.archive.kind == ArchiveKind::Folder) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(common::path_of_utf8(file), error)) return {};
    if (Problem problem = read_bounded_file(file, limit, "", "--max-line-mib", text);
        problem.failed())
      return problem;
  } else {
    const std::vector<Member>& members = run.archive.members;
    const auto member = std::find_if(members.begin(), members.end(),
                                     [](const Member& m) { return m.name == k_ignore_file; });
    if (member == members.end()) return {};
    if (member->uncompressed_size > limit)
      return {k_exit_bad_archive, run.places.archive + ": " + file + " is larger than " +
                                      std::to_string(limit / k_mib) + " MiB; see --max-line-mib"};
    AppendChunks sink(text);
    const ArchiveProblem problem =
        read_member(run.archive, static_cast<std::size_t>(member - members.begin()), sink);
    if (problem.error == ArchiveError::OutOfMemory) return out_of_memory();
    if (problem.error != ArchiveError::None)
      return {k_exit_bad_archive, run.places.archive + ": " + describe(problem)};
  }
  found = true;
  Problem problem = parse_ignore_rules(text, file, rules);
  // A member's rule is told with its archive.
  if (problem.failed() && run.archive.kind != ArchiveKind::Folder)
    problem.message = run.places.archive + ": " + problem.message;
  return problem;
}

void start_suppressor(Suppressor& suppressor) {
  suppressor.reasons.clear();
  suppressor.reasons.push_back({SuppressionKind::Baseline, "", ""});
  for (const IgnoreRule& rule : suppressor.rules.rules)
    suppressor.reasons.push_back(
        {SuppressionKind::Ignore, rule.reason, file_and_line(suppressor.rules.file, rule.line)});
}

void Suppressor::mark(const std::string& config, Found& found) {
  if (found.suppression != 0) return;
  const std::string_view kind = findings::kind_name(found.kind);
  found.suppression = rule_mark(rules, kind, found.member, found.file);
  if (found.suppression != 0 || baseline == nullptr || baseline->left.empty()) return;
  const auto entry =
      baseline->left.find(baseline_key(kind, config, found.member, message_of(found)));
  if (entry == baseline->left.end() || entry->second == 0) return;
  --entry->second;
  found.suppression = k_baseline_mark;
}

void Suppressor::mark_hint(Hint& hint) {
  if (hint.suppression != 0) return;
  hint.suppression = rule_mark(rules, "hint/" + std::string(hint.kind), hint.member, hint.file);
}

std::vector<std::string> stale_rule_lines(const Suppressor& suppressor) {
  std::vector<std::string> lines;
  for (const IgnoreRule& rule : suppressor.rules.rules)
    if (rule.matched == 0)
      lines.push_back(file_and_line(suppressor.rules.file, rule.line) +
                      ": the rule matched nothing");
  return lines;
}

std::string set_aside_line(const Totals& totals, const Suppressor& suppressor) {
  std::string line;
  if (totals.suppressed > 0)
    line = counted(totals.suppressed, "finding", "findings") + " suppressed by " +
           suppressor.rules.file;
  if (totals.baseline > 0) {
    if (!line.empty()) line += ", ";
    line += counted(totals.baseline, "finding", "findings") + " already in the baseline";
  }
  return line;
}

} // namespace ztd_audit
