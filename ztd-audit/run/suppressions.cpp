#include "ztd-audit/run/suppressions.h"

#include "common/glob.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/folder_reader.h"
#include "ztd-audit/run/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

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

// The few fields of a JSON document that a baseline takes, read straight from its text: the
// whole document is checked to be JSON, but nothing of it is held besides those fields.
struct JsonReader {
  std::string_view text;
  std::size_t at = 0;
  int depth = 0; // of the arrays and objects open, bounded so that no document runs the stack out
};

constexpr int k_most_json_depth = 64;

void skip_blanks(JsonReader& json) {
  while (json.at < json.text.size() &&
         std::string_view(" \t\r\n").find(json.text[json.at]) != std::string_view::npos)
    ++json.at;
}

// Takes `c` after any blanks.
bool take(JsonReader& json, char c) {
  skip_blanks(json);
  if (json.at >= json.text.size() || json.text[json.at] != c) return false;
  ++json.at;
  return true;
}

bool peek(JsonReader& json, char c) {
  skip_blanks(json);
  return json.at < json.text.size() && json.text[json.at] == c;
}

bool hex_digits(JsonReader& json, unsigned& value) {
  if (json.text.size() - json.at < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = json.text[json.at++];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return true;
}

void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A string, decoded into `out` when it is not null.
bool read_string(JsonReader& json, std::string* out) {
  if (!take(json, '"')) return false;
  if (out != nullptr) out->clear();
  while (json.at < json.text.size()) {
    const char c = json.text[json.at++];
    if (c == '"') return true;
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '\\') {
      if (out != nullptr) *out += c;
      continue;
    }
    if (json.at >= json.text.size()) return false;
    const char escaped = json.text[json.at++];
    unsigned code = 0;
    switch (escaped) {
    case '"':
    case '\\':
    case '/':
      code = static_cast<unsigned char>(escaped);
      break;
    case 'b':
      code = '\b';
      break;
    case 'f':
      code = '\f';
      break;
    case 'n':
      code = '\n';
      break;
    case 'r':
      code = '\r';
      break;
    case 't':
      code = '\t';
      break;
    case 'u': {
      if (!hex_digits(json, code)) return false;
      // A pair of surrogates is one code point; a lone one, as the writer never makes, is
      // U+FFFD.
      unsigned low = 0;
      if (code >= 0xD800 && code < 0xDC00 && json.text.substr(json.at, 2) == "\\u") {
        json.at += 2;
        if (!hex_digits(json, low)) return false;
        code = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)
                                             : 0xFFFD;
      } else if (code >= 0xD800 && code < 0xE000) {
        code = 0xFFFD;
      }
      break;
    }
    default:
      return false;
    }
    if (out != nullptr) append_utf8(*out, code);
  }
  return false;
}

bool skip_value(JsonReader& json);

// An array, each of whose values `element` reads.
template <typename Element> bool read_array(JsonReader& json, Element element) {
  if (!take(json, '[') || ++json.depth > k_most_json_depth) return false;
  if (!take(json, ']')) {
    do {
      if (!element()) return false;
    } while (take(json, ','));
    if (!take(json, ']')) return false;
  }
  --json.depth;
  return true;
}

// An object, the value of each of whose keys `member` reads.
template <typename Member> bool read_object(JsonReader& json, Member member) {
  if (!take(json, '{') || ++json.depth > k_most_json_depth) return false;
  std::string key;
  if (!take(json, '}')) {
    do {
      if (!read_string(json, &key) || !take(json, ':') || !member(key)) return false;
    } while (take(json, ','));
    if (!take(json, '}')) return false;
  }
  --json.depth;
  return true;
}

bool skip_literal(JsonReader& json) {
  for (const std::string_view literal : {"true", "false", "null"}) {
    if (json.text.substr(json.at, literal.size()) != literal) continue;
    json.at += literal.size();
    return true;
  }
  // A number, as JSON writes it.
  if (json.at < json.text.size() && json.text[json.at] == '-') ++json.at;
  const auto digit = [&] {
    return json.at < json.text.size() &&
           std::isdigit(static_cast<unsigned char>(json.text[json.at])) != 0;
  };
  // No leading zero but for a 0 itself.
  if (!digit()) return false;
  if (json.text[json.at++] != '0')
    while (digit()) ++json.at;
  if (json.at < json.text.size() && json.text[json.at] == '.') {
    const std::size_t fraction = ++json.at;
    while (digit()) ++json.at;
    if (json.at == fraction) return false;
  }
  if (json.at < json.text.size() && (json.text[json.at] == 'e' || json.text[json.at] == 'E')) {
    ++json.at;
    if (json.at < json.text.size() && (json.text[json.at] == '+' || json.text[json.at] == '-'))
      ++json.at;
    const std::size_t exponent = json.at;
    while (digit()) ++json.at;
    if (json.at == exponent) return false;
  }
  return true;
}

bool skip_value(JsonReader& json) {
  skip_blanks(json);
  if (peek(json, '"')) return read_string(json, nullptr);
  if (peek(json, '[')) return read_array(json, [&] { return skip_value(json); });
  if (peek(json, '{'))
    return read_object(json, [&](const std::string&) { return skip_value(json); });
  return skip_literal(json);
}

// A string or null ("").
bool read_text(JsonReader& json, std::string& text) {
  skip_blanks(json);
  if (json.text.substr(json.at, 4) == "null") {
    json.at += 4;
    text.clear();
    return true;
  }
  return read_string(json, &text);
}

// A finding as matching reads it.
struct BaselineEntry {
  std::string kind, member, message;
};

bool read_finding(JsonReader& json, std::vector<BaselineEntry>& entries) {
  BaselineEntry entry;
  bool kind = false, member = false, message = false;
  const bool read = read_object(json, [&](const std::string& key) {
    if (key == "kind") return kind = read_text(json, entry.kind);
    if (key == "member") return member = read_text(json, entry.member);
    if (key == "message") return message = read_text(json, entry.message);
    return skip_value(json);
  });
  if (!read || !kind || !member || !message) return false;
  entries.push_back(std::move(entry));
  return true;
}

bool read_findings(JsonReader& json, std::vector<BaselineEntry>& entries) {
  return read_array(json, [&] { return read_finding(json, entries); });
}

void add_entries(const std::vector<BaselineEntry>& entries, const std::string& config,
                 Baseline& baseline) {
  for (const BaselineEntry& entry : entries)
    ++baseline.left[baseline_key(entry.kind, config, entry.member, entry.message)];
}

bool read_config(JsonReader& json, Baseline& baseline) {
  std::string heading;
  std::vector<BaselineEntry> entries;
  bool config = false, findings = false;
  const bool read = read_object(json, [&](const std::string& key) {
    if (key == "config") return config = read_text(json, heading);
    if (key == "findings") return findings = read_findings(json, entries);
    return skip_value(json);
  });
  if (!read || !config || !findings) return false;
  add_entries(entries, heading, baseline);
  return true;
}

// One archive's document, or with `several` the document of several archives as well.
bool read_archive_document(JsonReader& json, Baseline& baseline, bool several) {
  std::vector<BaselineEntry> entries;
  bool configs = false, findings = false, archives = false;
  const bool read = read_object(json, [&](const std::string& key) {
    if (key == "configs")
      return configs = read_array(json, [&] { return read_config(json, baseline); });
    if (key == "findings") return findings = read_findings(json, entries);
    if (several && key == "archives")
      return archives =
                 read_array(json, [&] { return read_archive_document(json, baseline, false); });
    return skip_value(json);
  });
  add_entries(entries, "", baseline);
  return read && (archives || (configs && findings));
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
  JsonReader json{text};
  bool sound = read_archive_document(json, baseline, true);
  skip_blanks(json);
  sound = sound && json.at == text.size();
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
    if (!run.archive.skipped_ignore_file) return {};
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

std::vector<StaleRule> stale_rules_of(const Suppressor& suppressor) {
  std::vector<StaleRule> stale;
  for (const IgnoreRule& rule : suppressor.rules.rules)
    if (rule.matched == 0)
      stale.push_back({suppressor.rules.file, rule.line, rule.kind + " " + rule.glob});
  return stale;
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
