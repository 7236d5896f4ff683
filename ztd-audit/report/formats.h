#pragma once
// The findings of a run in the forms other than the report, written one config at a time as
// its audit ends, between a start and an end of the run:
//   long    FILE:LINE: SEVERITY: MESSAGE, notes included (line 1 for a finding about a whole
//           file, as editors' matchers need a line), then "totals: N errors, N warnings, N
//           efficiency messages, N notes; N unneeded members, X of Y (P%)"
//   json    one document: the tool and the schema's version, the archive, each config with its
//           findings and totals, the archive's own findings, the hints, every member's state,
//           what a cleaned copy left out and the totals; for several archives one document
//           with the tool, the schema's version and an "archives" array of such documents
//   github  GitHub Actions workflow commands: ::error, ::warning, and ::notice for efficiency
//           messages, notes and hints
//   sarif   one SARIF 2.1.0 log, one run per archive (report/sarif.h)
//   html    one self-contained page for people, one part per archive (report/html.h)
// and the hints and notes as the text formats give them, on standard error. The output's own
// start and end (a SARIF log's, a page's) go around the runs.
#include "common/output.h"
#include "ztd-audit/cli/command_line.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/hints.h"
#include "ztd-audit/report/json_writer.h"
#include "ztd-audit/report/member_states.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ztd_audit {

// Whether a finding of `severity` or a graver one is counted in `totals`; never for Note.
bool has_finding_at(const Totals& totals, findings::Severity severity);

// Where a run's findings go, and in what form.
struct RunWriter {
  common::Output* out = nullptr;
  Format format = Format::Report;
  Style style;
  JsonWriter json;                     // the JSON document or SARIF log, while it is written
  const Places* places = nullptr;      // the archive of the run being written
  std::vector<Found> archive_findings; // html: the archive's own findings, until the run's end
  bool several = false;                // the output holds several archives' runs
  std::size_t runs = 0;                // the runs started so far
};

// The version of the JSON document's fields, raised when a field changes its meaning.
constexpr int k_json_schema = 2;

// What comes before the first run, and after the last.
void write_output_start(RunWriter& writer);
void write_output_end(RunWriter& writer);

// What comes before the first config of the archive that `places` describes, of
// `archive_bytes` bytes.
void write_run_start(RunWriter& writer, const Places& places, std::uint64_t archive_bytes);
// One config's findings. Names and texts that are not UTF-8 have each bad byte replaced by
// U+FFFD in JSON.
void write_config(RunWriter& writer, const AuditedConfig& config);
// After the last config: the findings about the archive's members, one at a time.
void start_archive_findings(RunWriter& writer);
void write_archive_finding(RunWriter& writer, const Found& found);

// What the end of a run shows.
struct RunEnd {
  std::vector<Hint> hints;
  Totals totals; // the configs' findings and the archive's; its unneeded members the archive's
  std::uint64_t archive_bytes = 0;
  const std::vector<Member>* members = nullptr;
  const std::vector<MemberVerdict>* verdicts = nullptr; // by member index
  const Pruned* pruned = nullptr;                       // without --prune, none
  std::string repair; // the repair of the layout whose members the verdicts judge, or ""
};

// What comes after the archive's findings: the totals, and the hints, the members and what was
// left out where the format holds them.
void write_run_end(RunWriter& writer, const RunEnd& end);

// "ztd-audit: hint: FILE:LINE: MESSAGE" lines.
void write_hints(std::FILE* file, const std::vector<Hint>& hints, Style style);

// For the report, which shows no notes: one line that says how many there are, if any; and one
// for the unneeded members, if any.
void write_note_count(std::FILE* file, const Totals& totals);
void write_unneeded_count(std::FILE* file, const Totals& totals, std::uint64_t archive_bytes);
// And with several archives, one for the members that other archives hold too, if any.
void write_shared_count(std::FILE* file, std::size_t members);

// What a cleaned copy left out, with sizes and the total, and what it repaired, for standard
// error.
void write_pruned_list(std::FILE* file, const Pruned& pruned, const std::vector<Member>& members,
                       std::uint64_t archive_bytes, Style style);

} // namespace ztd_audit
