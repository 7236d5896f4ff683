#pragma once
// Where a run's findings go: one writer per format, all behind one interface, which the run
// hands each archive's findings, hints and members to as its audits end.
//   report  the report as the two programs print it, each config's lines as its audit gives
//           them (report_format.cpp)
//   long    FILE:LINE: SEVERITY: MESSAGE, notes included (line 1 for a finding about a whole
//           file, as editors' matchers need a line), then "totals: N errors, N warnings, N
//           efficiency messages, N notes; N unneeded members, X of Y (P%)" (long_format.cpp)
//   json    one document: the tool and the schema's version, the archive, each config with its
//           findings and totals, the archive's own findings, the hints, every member's state,
//           what a cleaned copy left out and the totals; for several archives one document
//           with the tool, the schema's version and an "archives" array of such documents
//           (json_format.cpp)
//   github  GitHub Actions workflow commands: ::error, ::warning, and ::notice for efficiency
//           messages, notes and hints (github_format.cpp)
//   sarif   one SARIF 2.1.0 log, one run per archive (sarif.h)
//   codequality
//           GitLab's code quality report: one JSON array of the issues of every archive, the
//           same results as SARIF's (codequality_format.cpp)
//   html    one self-contained page for people, one part per archive (html.h)
// The output's own start and end (a SARIF log's, a code quality array's, a page's, a JSON
// document of several archives') go around the archives.
#include "common/output.h"
#include "common/stage.h"
#include "ztd-audit/archive/member.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/hints.h"
#include "ztd-audit/report/member_states.h"
#include "ztd-audit/report/style.h"
#include "ztd-audit/report/verdict.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ztd_audit {

// The forms that the findings can take.
enum class Format { Report, Long, Json, Github, Sarif, CodeQuality, Html };

// When severities are coloured: on a terminal that NO_COLOR does not rule out, always or never.
enum class ColourWhen { Auto, Always, Never };

// An ignore rule that set nothing aside in the archive's run.
struct StaleRule {
  std::string file;
  std::size_t line = 0;
  std::string rule; // "KIND GLOB"
};

// What the end of an archive's run shows.
struct RunEnd {
  std::vector<Hint> hints;
  Totals totals; // the configs' findings and the archive's; its unneeded members the archive's
  std::uint64_t archive_bytes = 0;
  const std::vector<Member>* members = nullptr;
  const std::vector<MemberVerdict>* verdicts = nullptr; // by member index
  const Pruned* pruned = nullptr;                       // without --prune, none
  std::string repair;     // the repair of the layout whose members the verdicts judge, or ""
  ArchiveVerdict verdict; // what the archive's run comes to
  std::vector<StaleRule> stale_rules;
};

// What a format says on standard error after an archive's output, besides the output itself.
inline constexpr unsigned k_tells_counts = 1;  // the report: how many notes, unneeded members and
                                               // members shared with other archives there are
inline constexpr unsigned k_tells_hints = 2;   // the hints, and the layout that a copy repairs
inline constexpr unsigned k_tells_pruned = 4;  // what a cleaned copy left out
inline constexpr unsigned k_tells_verdict = 8; // the verdict, the archive's last line

// The report's own lines, as a config's audit gives them: where they go, whether compact.
struct ReportEcho {
  common::Output* out = nullptr; // none: the format keeps each config's findings to its end
  bool compact = false;
};

class Writer {
public:
  explicit Writer(common::Output& out, Style style) : out_(&out), style_(style) {}
  virtual ~Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  common::Output& out() const { return *out_; }
  Style style() const { return style_; }
  // Of the k_tells_* above.
  virtual unsigned tells() const { return k_tells_pruned; }
  // Whether its output shows the archive's verdict (RunEnd::verdict), whose members that can go
  // take a run of the cleaned copy's choice to count.
  virtual bool shows_verdict() const { return false; }
  // Where the report's lines go as they come; the other formats keep a config's findings and
  // see a member's finding as the archive judges the member.
  virtual ReportEcho echo() { return {}; }

  // Before the first archive, and after the last.
  virtual void begin_output() {}
  virtual void end_output() {}
  // Before the first config of the archive that `places` describes, of `archive_bytes` bytes,
  // headed by its name when the output holds several archives.
  virtual void begin_archive(const Places& places, std::uint64_t archive_bytes) = 0;
  // Before a config's audit: its heading line; `first` for the archive's first config.
  virtual void config_heading(const std::string& heading, bool first);
  // A config's findings, once its audit has ended. Names and texts that are not UTF-8 have each
  // bad byte replaced by U+FFFD in JSON.
  virtual void config(const AuditedConfig& config) = 0;
  // After the last config: the findings about the archive's members, one at a time.
  virtual void begin_archive_findings() {}
  virtual void archive_finding(const Found& found) = 0;
  // The totals, and the hints, the members, what was left out and the verdict where the format
  // holds them.
  virtual void end_archive(const RunEnd& end) = 0;
  // What an audit that ran out of memory leaves in the output.
  virtual void memory_failure(common::StageFailure failure);

private:
  common::Output* out_;
  Style style_;
};

// A text format, which heads each archive of several with its name: "##### ARCHIVE #####",
// after a blank line but for the first.
class TextWriter : public Writer {
public:
  TextWriter(common::Output& out, Style style, bool several)
      : Writer(out, style), several_(several) {}
  void begin_archive(const Places& places, std::uint64_t archive_bytes) override;

private:
  bool several_;
  std::size_t archives_ = 0;
};

// The writers that a report goes to, each into its own output.
using Writers = std::vector<Writer*>;

// How a writer is made: its format, how the output takes colours and control characters, and
// whether it will hold several archives.
struct WriterSettings {
  Format format = Format::Report;
  bool compact = false; // the report counts Warnings and efficiency messages instead
  ColourWhen colour = ColourWhen::Auto;
  bool terminal = false;  // the output is a terminal
  bool no_colour = false; // NO_COLOR rules out colours on a terminal
  bool several = false;   // the output holds several archives' runs
};

std::unique_ptr<Writer> make_writer(const WriterSettings& settings, common::Output& out);

// The writers of each format, for those that choose one themselves (the page).
std::unique_ptr<Writer> make_report_writer(common::Output& out, Style style, bool compact,
                                           bool several);
std::unique_ptr<Writer> make_long_writer(common::Output& out, Style style, bool several);
std::unique_ptr<Writer> make_json_writer(common::Output& out, bool several);
std::unique_ptr<Writer> make_github_writer(common::Output& out, Style style, bool several);
std::unique_ptr<Writer> make_sarif_writer(common::Output& out);
std::unique_ptr<Writer> make_codequality_writer(common::Output& out, bool several);
std::unique_ptr<Writer> make_html_writer(common::Output& out);

// The version of the JSON document's fields, raised when a field changes its meaning.
constexpr int k_json_schema = 2;

// Whether a finding of `severity` or a graver one that is not set aside (suppressed or in the
// baseline) is counted in `totals`; never for Note.
bool has_finding_at(const Totals& totals, findings::Severity severity);

// "N ONE" or "N MANY".
std::string counted(long long count, const char* one, const char* many);

} // namespace ztd_audit
