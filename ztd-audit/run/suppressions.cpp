/*
 * Turns ignore files and baseline documents into a 16-bit mark on a finding or hint, where 0 means
 * that it stands. read_run_suppressions comes first, then make_suppressor for an archive, which
 * gathers the rules and builds the table of reasons that the marks index. Marking tries the rules
 * in file order and then the baseline, whose counts go down as its entries are used. Those counts
 * are shared by the suppressors of a run, while the rules are copied for each. Stale rules are
 * asked for last, since they are read off the match counts that marking leaves.
 */
#include "ztd-audit/run/suppressions.h"

#include "common/glob.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/folder_reader.h"
#include "ztd-audit/run/settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace ztd_audit {
namespace {

// '\r' counts as a blank because lines are split at '\n' alone: a line that ends in CR LF loses
// its '\r' by trimming.
constexpr std::string_view k_blanks = " \t\r";

// Gives a view into `text` without copying, so the result lives no longer than the text does.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(k_blanks);
  if (first == std::string_view::npos) return {};
  // Cannot be npos: a character that is no blank was found above.
  const std::size_t last = text.find_last_not_of(k_blanks);
  return text.substr(first, last - first + 1);
}

bool is_finding_kind(std::string_view name) {
  for (const findings::Form& form : findings::texts::k_forms)
    if (form.name == name) return true;
  return false;
}

// Run while parsing, so that a misspelt kind is an error at its line and not a rule that silently
// matches nothing.
bool is_rule_kind(std::string_view kind) {
  constexpr std::string_view k_hint = "hint/";
  if (kind == "*") return true;
  // substr stops at the end of the text, so a kind shorter than "hint/" compares unequal instead
  // of throwing. "hint/value_cut" is looked up as "value_cut".
  if (kind.substr(0, k_hint.size()) == k_hint)
    return hint_form_named(kind.substr(k_hint.size())) != nullptr;
  return is_finding_kind(kind);
}

// One line of an ignore file; false with `problem` set for a line that is no rule, and with
// `rule.kind` empty for a comment.
bool parse_rule(std::string_view line, IgnoreRule& rule, std::string& problem) {
  line = trimmed(line);
  // Past this line the first character is known not to be '#', so a '#' found below has a
  // character before it and line[at - 1] stays in range.
  if (line.empty() || line.front() == '#') return true;
  // The reason starts at the first '#' after a blank; a '#' in a glob stays in it.
  for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
    // In "litter a#b.db # why" the '#' at 8 follows an 'a' and is passed over; the one at 14
    // follows a blank, which gives the reason "why" and leaves "litter a#b.db".
    if (k_blanks.find(line[at - 1]) == std::string_view::npos) continue;
    rule.reason = std::string(trimmed(line.substr(at + 1)));
    line = trimmed(line.substr(0, at));
    break;
  }
  // With no blank in the line the search gives npos, which the minimum turns into the line's
  // length: the whole line is the kind and the glob comes out empty.
  const std::size_t end = std::min(line.find_first_of(k_blanks), line.size());
  const std::string_view kind = line.substr(0, end);
  // The glob is the rest of the line, so blanks within it belong to it: "litter a b.db" has the
  // glob "a b.db".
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

// Kinds are compared exactly, case included. A hint's kind arrives with its "hint/" prefix, so a
// finding's kind cannot match a hint by accident, while "*" takes both.
bool rule_matches(const IgnoreRule& rule, std::string_view kind, const std::string& member,
                  const std::string& file) {
  if (rule.kind != "*" && rule.kind != kind) return false;
  return common::glob_matches(rule.glob, member.empty() ? file : member);
}

// The mark of the first rule that matches, or 0.
std::uint16_t rule_mark(IgnoreRules& rules, std::string_view kind, const std::string& member,
                        const std::string& file) {
  // The first match wins and it alone is counted. A later rule that matches nothing but what
  // earlier rules take keeps a count of 0 and is told as stale.
  for (std::size_t i = 0; i < rules.rules.size(); ++i) {
    if (!rule_matches(rules.rules[i], kind, member, file)) continue;
    ++rules.rules[i].matched;
    // Marks start at 2 because 0 is no mark and 1 is the baseline's. With at most 65534 rules the
    // last index, 65533, gives 65535, the largest value that fits.
    return static_cast<std::uint16_t>(i + 2);
  }
  return 0;
}

// The few fields of a JSON document that a baseline takes, read by the JSON library's parser
// one event at a time: the whole document is checked to be JSON, but nothing of it is held
// besides those fields. Each container that the parser opens is a frame of what it holds.
enum class Holds { Document, Archives, Archive, Configs, Config, Findings, Finding, Other };

// A finding as matching reads it.
struct BaselineEntry {
  std::string kind, member, message;
};

// Lives from the opening to the closing of one container. The same struct serves each kind of
// container; `holds` says which of the fields below have a meaning.
struct Frame {
  Holds holds = Holds::Other;
  // Stays empty in an array, where open() goes by `holds` alone.
  std::string key; // the key being read, in an object
  // Of an archive or a config: the findings read so far, and which of its fields came.
  std::vector<BaselineEntry> entries;
  std::string heading;
  // Flags of their own, since an empty "findings" array is still a field that came.
  bool configs = false, findings = false, archives = false, config = false;
  // Of a finding.
  BaselineEntry entry;
  bool kind = false, member = false, message = false;
};

// Bounds the containers open at once, and with them the stack of frames. The fields that are read
// need seven: the document, "archives", an archive, "configs", a config, "findings" and a finding.
constexpr std::size_t k_deepest_baseline = 64;

// A callback that returns false stops the parser, so a document of the wrong shape is refused
// where that shows. Opening a container pushes a frame; closing it pops the frame and hands what
// it gathered to an enclosing frame or to the baseline.
class BaselineReader final : public nlohmann::json_sax<nlohmann::json> {
public:
  explicit BaselineReader(Baseline& baseline) : baseline_(baseline) {}

  bool null() override { return text(nullptr); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t& value) override { return text(&value); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& key) override {
    // A key comes only inside an object, so there is a frame to take it.
    frames_.back().key = key;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }

  // The parser's detail is dropped: parse_baseline gives one message for broken JSON and for JSON
  // of another shape.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

private:
  // What a container holds, by what holds it and the key it is at; a container that one of
  // the fields read must be, of the other kind, is no document of ours.
  bool open(bool object) {
    if (frames_.size() == k_deepest_baseline) return false;
    // Remains so for a container that matching does not use, such as "totals": its content is
    // still checked as JSON, then forgotten.
    Holds holds = Holds::Other;
    if (frames_.empty()) {
      if (!object) return false;
      holds = Holds::Document;
    } else {
      const Frame& parent = frames_.back();
      const std::string& key = parent.key;
      switch (parent.holds) {
      case Holds::Document:
      case Holds::Archive:
        if (key == "configs") holds = Holds::Configs;
        if (key == "findings") holds = Holds::Findings;
        // Only at the top: inside an archive the key "archives" is one more field that is not
        // read.
        if (key == "archives" && parent.holds == Holds::Document) holds = Holds::Archives;
        // The fields matched above must be arrays, so "configs": {} ends the parse.
        if (holds != Holds::Other && object) return false;
        break;
      case Holds::Config:
        if (key == "findings") holds = Holds::Findings;
        if (key == "config") return false;
        if (holds != Holds::Other && object) return false;
        break;
      case Holds::Archives:
      case Holds::Configs:
      case Holds::Findings:
        if (!object) return false;
        holds = parent.holds == Holds::Archives  ? Holds::Archive
                : parent.holds == Holds::Configs ? Holds::Config
                                                 : Holds::Finding;
        break;
      case Holds::Finding:
        if (key == "kind" || key == "member" || key == "message") return false;
        break;
      case Holds::Other:
        break;
      }
    }
    // Adding a frame may move the vector's storage and leave references to frames dangling;
    // `parent` and `key` are out of scope by here.
    frames_.emplace_back();
    frames_.back().holds = holds;
    return true;
  }

  bool close() {
    // Taken off the stack first, so that the top is now the container around it. `parent` is null
    // for the document alone, whose case does not use it.
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    Frame* parent = frames_.empty() ? nullptr : &frames_.back();
    switch (frame.holds) {
    case Holds::Document:
    case Holds::Archive:
      // Findings held directly by a document or an archive belong to no config, so "" stands for
      // it in their keys.
      add_entries(frame.entries, "");
      // An archive must have both "configs" and "findings"; `archives` is set on the top document
      // only, which may have that array instead.
      return frame.archives || (frame.configs && frame.findings);
    case Holds::Config:
      // Done at the close because "config" may come after "findings" in the object, and the key
      // needs it.
      add_entries(frame.entries, frame.heading);
      return frame.config && frame.findings;
    case Holds::Finding:
      if (!frame.kind || !frame.member || !frame.message) return false;
      // The findings of a config, or of an archive, which the frame above the array holds.
      frames_[frames_.size() - 2].entries.push_back(std::move(frame.entry));
      return true;
    case Holds::Archives:
      parent->archives = true;
      return true;
    case Holds::Configs:
      parent->configs = true;
      return true;
    case Holds::Findings:
      parent->findings = true;
      return true;
    case Holds::Other:
      return true;
    }
    return true;
  }

  // A string, or null for "".
  bool text(const std::string* value) {
    if (frames_.empty()) return false;
    Frame& frame = frames_.back();
    const std::string& key = frame.key;
    std::string* field = nullptr;
    bool* came = nullptr;
    if (frame.holds == Holds::Finding) {
      if (key == "kind") field = &frame.entry.kind, came = &frame.kind;
      if (key == "member") field = &frame.entry.member, came = &frame.member;
      if (key == "message") field = &frame.entry.message, came = &frame.message;
    } else if (frame.holds == Holds::Config && key == "config") {
      field = &frame.heading, came = &frame.config;
    }
    // Strings that are not read, such as "archive": "lion.ztd", follow the rule for other plain
    // values, which refuses them where an array belongs.
    if (field == nullptr) return scalar();
    *field = value != nullptr ? *value : std::string();
    *came = true;
    return true;
  }

  // A value of no field that matching reads: anywhere but where a container belongs.
  bool scalar() {
    if (frames_.empty()) return false;
    const Frame& frame = frames_.back();
    const std::string& key = frame.key;
    switch (frame.holds) {
    case Holds::Document:
    case Holds::Archive:
      return key != "configs" && key != "findings" &&
             (key != "archives" || frame.holds != Holds::Document);
    case Holds::Config:
      return key != "findings" && key != "config";
    case Holds::Finding:
      return key != "kind" && key != "member" && key != "message";
    case Holds::Archives:
    case Holds::Configs:
    case Holds::Findings:
      // Elements of these arrays must be objects.
      return false;
    case Holds::Other:
      return true;
    }
    return true;
  }

  // Equal findings add up under one key: two of them, in one archive or in two, leave a count of 2
  // and can set two findings aside.
  void add_entries(const std::vector<BaselineEntry>& entries, const std::string& config) {
    for (const BaselineEntry& entry : entries)
      ++baseline_.left[baseline_key(entry.kind, config, entry.member, entry.message)];
  }

  // Filled while containers close, so a document refused midway may have left counts here; they
  // are of use only when the whole parse succeeds.
  Baseline& baseline_;
  std::vector<Frame> frames_;
};

// A text as the JSON document holds it, each byte that is no part of valid UTF-8 as U+FFFD, so
// that a finding and its entry in a baseline compare alike whatever bytes its names hold.
std::string as_json_text(std::string_view text) {
  // Plain ASCII is returned as it is; other text becomes a quoted JSON string. The quotes do not
  // matter, since both sides of a comparison pass through here: a lone byte E9 and a U+FFFD read
  // from the document give the same result.
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return nlohmann::json(std::string(text))
          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return std::string(text);
}

} // namespace

// Rules are appended in file order, on which their marks depend. After a problem, `rules` still
// holds those before the bad line.
Problem parse_ignore_rules(std::string_view text, const std::string& file, IgnoreRules& rules) {
  rules.file = file;
  // A byte order mark, as some editors write, is no part of the first rule.
  constexpr std::string_view k_byte_order_mark = "\xEF\xBB\xBF";
  if (text.substr(0, k_byte_order_mark.size()) == k_byte_order_mark)
    text.remove_prefix(k_byte_order_mark.size());
  std::size_t number = 0;
  while (!text.empty()) {
    // A last line without '\n' ends at the end of the text; the minimum below then keeps the
    // removal from running past it.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // Blank lines and comments count too, so the number is the line's place in the file.
    ++number;
    IgnoreRule rule;
    std::string problem;
    if (!parse_rule(line, rule, problem))
      return {k_exit_bad_archive, file_and_line(file, number) + ": " + problem};
    if (rule.kind.empty()) continue;
    // Tested before adding and after comments are passed over: a file of exactly the limit is
    // accepted, however many comments it has.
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
  // The zero byte keeps neighbouring parts from running together: "ab" with "c" and "a" with "bc"
  // give different keys.
  std::string key;
  for (const std::string_view part : {kind, config, member}) {
    key += as_json_text(part);
    key += '\0';
  }
  key += as_json_text(message);
  return key;
}

Problem parse_baseline(std::string_view text, const std::string& file, Baseline& baseline) {
  baseline.file = file;
  BaselineReader reader(baseline);
  // The library's default is strict, so text after the document's closing brace fails the parse as
  // well.
  if (!nlohmann::json::sax_parse(text, &reader))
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
  // Goes on at exactly the limit, to tell a file that ends there from a longer one: at 1 MiB, 16
  // full reads reach the limit and the 17th gets nothing or shows the excess. At most one buffer
  // beyond the limit is held.
  while (text.size() <= limit) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, got);
    // A short read is the end of the file or a failure; ferror tells which.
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
    // The listed size is tested before the member is inflated, so an oversized one is refused
    // without unpacking it.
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
  // Set before parsing: a file that holds nothing but comments counts as found too.
  found = true;
  Problem problem = parse_ignore_rules(text, file, rules);
  // A member's rule is told with its archive.
  if (problem.failed() && run.archive.kind != ArchiveKind::Folder)
    problem.message = run.places.archive + ": " + problem.message;
  return problem;
}

void start_suppressor(Suppressor& suppressor) {
  suppressor.reasons.clear();
  // A mark m has its reason at m - 1: the baseline's 1 at [0], rule 0's 2 at [1]. The baseline's
  // entry is therefore made even when there is no baseline.
  suppressor.reasons.push_back({SuppressionKind::Baseline, "", ""});
  for (const IgnoreRule& rule : suppressor.rules.rules)
    suppressor.reasons.push_back(
        {SuppressionKind::Ignore, rule.reason, file_and_line(suppressor.rules.file, rule.line)});
}

void Suppressor::mark(const std::string& config, Found& found) {
  // A finding marked before keeps its mark and uses up no second baseline entry.
  if (found.suppression != 0) return;
  const std::string_view kind = findings::kind_name(found.kind);
  found.suppression = rule_mark(rules, kind, found.member, found.file);
  // Rules go first, so a finding that one of them takes leaves its baseline entry for another.
  // With no baseline entries the key need not be built.
  if (found.suppression != 0 || baseline == nullptr || baseline->left.empty()) return;
  const auto entry =
      baseline->left.find(baseline_key(kind, config, found.member, message_of(found)));
  // A used entry stays in the map with a count of 0, so an absent key and a zero both mean that
  // the finding stands.
  if (entry == baseline->left.end() || entry->second == 0) return;
  --entry->second;
  found.suppression = k_baseline_mark;
}

void Suppressor::mark_hint(Hint& hint) {
  if (hint.suppression != 0) return;
  // Hints go by the rules alone; the baseline is not asked.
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

Problem read_run_suppressions(const SuppressionSettings& settings, std::size_t line_limit,
                              RunSuppressions& suppressions) {
  return guarded([&]() -> Problem {
    std::string text;
    if (!settings.ignore_file.empty()) {
      if (Problem problem = read_bounded_file(settings.ignore_file, line_limit, "--ignore",
                                              "--max-line-mib", text);
          problem.failed())
        return problem;
      if (Problem problem = parse_ignore_rules(text, settings.ignore_file, suppressions.ignore);
          problem.failed())
        return problem;
      // Set after the rules have parsed, so the flag vouches for the content beside it.
      suppressions.ignore_given = true;
    }
    if (!settings.baseline_file.empty()) {
      if (Problem problem = read_bounded_file(settings.baseline_file, settings.baseline_limit,
                                              "--baseline", "--max-baseline-mib", text);
          problem.failed())
        return problem;
      if (Problem problem = parse_baseline(text, settings.baseline_file, suppressions.baseline);
          problem.failed())
        return problem;
      suppressions.baseline_given = true;
    }
    return {};
  });
}

Problem make_suppressor(std::size_t line_limit, const Run& run, RunSuppressions& suppressions,
                        std::unique_ptr<Suppressor>& suppressor) {
  return guarded([&]() -> Problem {
    IgnoreRules rules;
    bool found = suppressions.ignore_given;
    if (found) {
      // A copy, so that match counts start at 0 for each archive and the run's own rules stay
      // untouched. The archive's own ignore file is not read in this case.
      rules = suppressions.ignore;
    } else if (Problem problem = read_archive_rules(run, line_limit, found, rules);
               problem.failed()) {
      return problem;
    }
    // Success with `suppressor` left as it was passed.
    if (!found && !suppressions.baseline_given) return {};
    suppressor = std::make_unique<Suppressor>();
    suppressor->rules = std::move(rules);
    // Points into `suppressions`, which must outlive the suppressor; entries that one archive uses
    // are gone for the next.
    if (suppressions.baseline_given) suppressor->baseline = &suppressions.baseline;
    // Comes after the rules are in place, since the table is built from them.
    start_suppressor(*suppressor);
    return {};
  });
}

} // namespace ztd_audit
