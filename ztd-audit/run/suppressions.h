#pragma once
// Findings that a run sets aside, so that CI fails only on new ones: those that an ignore rule
// matches, and those that a baseline (an earlier run's JSON document) holds already. Each
// finding is marked once, as it is made or collected; the writers only read the mark, and
// --fail-on counts only the findings that stand.
//
// An ignore file holds one rule a line: KIND GLOB [# REASON]. KIND is a finding kind's name,
// "hint/NAME" for a hint, or "*" for any; GLOB (common/glob.h) is matched against the member
// that the finding lies in, as the archive holds its name, or for a finding in no member its
// file. Blank lines and lines that start with '#' are comments.
//
// A baseline entry is matched by the finding's kind, config, member and message, not by its
// line, so that an edit above it does not make it new; each entry matches one finding at most.
#include "ztd-audit/archive/folder_reader.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/hints.h"
#include "ztd-audit/report/writer.h"
#include "ztd-audit/run/problem.h"
#include "ztd-audit/run/run_stages.h"
#include "ztd-audit/run/settings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ztd_audit {

// The most rules an ignore file may hold: each needs a mark of its own beside the baseline's.
constexpr std::size_t k_most_ignore_rules = UINT16_MAX - 1;

// The mark of a finding that the baseline holds; a rule's is 2 + its index.
constexpr std::uint16_t k_baseline_mark = 1;

struct IgnoreRule {
  std::string kind; // a finding kind's name, "hint/NAME" or "*"
  std::string glob;
  std::string reason; // after the '#', trimmed; "" for none
  std::size_t line = 0;
  std::size_t matched = 0; // the findings and hints of the run that it set aside
};

struct IgnoreRules {
  std::string file; // as messages name it
  std::vector<IgnoreRule> rules;
};

// Reads the rules of the ignore file `file`, whose content is `text`; a line that is no rule
// is a problem that names FILE:LINE.
Problem parse_ignore_rules(std::string_view text, const std::string& file, IgnoreRules& rules);

// The findings of an earlier run, each by its key, with how many of them are not yet matched.
struct Baseline {
  std::string file; // as messages name it
  std::unordered_map<std::string, std::size_t> left;
};

// The key that a baseline entry and a finding are matched by.
std::string baseline_key(std::string_view kind, std::string_view config, std::string_view member,
                         std::string_view message);

// Reads a JSON document of `--format json` (one archive's, or several archives' with their
// "archives" array) into `baseline`; anything else is a problem that names `file`.
Problem parse_baseline(std::string_view text, const std::string& file, Baseline& baseline);

// Reads the file at `path` (UTF-8), of at most `limit` bytes; problems name it after `what`
// ("" for nothing), and the option that raises the limit, `option`, if any.
Problem read_bounded_file(const std::string& path, std::size_t limit, const std::string& what,
                          const char* option, std::string& text);

// The archive's own ignore file, at its top (a folder's file, which is no member; an archive's
// member of that name), into `rules`; `found` says whether it has one. At most `limit` bytes.
Problem read_archive_rules(const Run& run, std::size_t limit, bool& found, IgnoreRules& rules);

// Marks one archive's findings and hints by its ignore rules and the run's baseline. The
// reasons table is made once, before the first finding, and is what Places::suppressions
// points to.
struct Suppressor final : FindingMarker {
  IgnoreRules rules;
  Baseline* baseline = nullptr;           // the run's, shared by its archives; or none
  std::vector<SuppressionReason> reasons; // [0] the baseline's, [1 + i] rule i's

  void mark(const std::string& config, Found& found) override;
  void mark_hint(Hint& hint);
};

// Makes the reasons table of `suppressor`'s rules.
void start_suppressor(Suppressor& suppressor);

// The rules that set nothing aside, so far in the archive's run.
std::vector<StaleRule> stale_rules_of(const Suppressor& suppressor);

// "N findings suppressed by FILE, N already in the baseline", or "" when none is set aside.
std::string set_aside_line(const Totals& totals, const Suppressor& suppressor);

// What sets the run's findings aside: the rules of --ignore, which stand in for each archive's
// own, and the baseline, whose entries the archives match in turn.
struct RunSuppressions {
  bool ignore_given = false;
  IgnoreRules ignore;
  bool baseline_given = false;
  Baseline baseline;
};

// The files of --ignore and --baseline, read once for the run; --ignore's bounded by
// --max-line-mib (`line_limit`), --baseline's by --max-baseline-mib.
Problem read_run_suppressions(const SuppressionSettings& settings, std::size_t line_limit,
                              RunSuppressions& suppressions);

// The archive's suppressor, if the run sets anything aside in it: the rules of --ignore or of
// the archive's own ignore file, and the run's baseline; none when nothing can be set aside.
Problem make_suppressor(std::size_t line_limit, const Run& run, RunSuppressions& suppressions,
                        std::unique_ptr<Suppressor>& suppressor);

} // namespace ztd_audit
