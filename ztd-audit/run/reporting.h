#pragma once
// A run's report, stage by stage: its start; each config's audit, with the palette audit's
// findings replayed, its findings written as the format asks (the report as they come, the
// other formats as the config's audit ends, keeping nothing of a config after it but its
// counts); the findings about the archive's members, once every config has said what it uses;
// and the end: the totals, the hints, the members' states and what a cleaned copy left out,
// and the exit code that the findings and --fail-on give.
#include "common/output.h"
#include "ztd-audit/cli/command_line.h"
#include "ztd-audit/cli/problem.h"
#include "ztd-audit/report/collection.h"
#include "ztd-audit/report/formats.h"
#include "ztd-audit/report/hints.h"
#include "ztd-audit/report/member_states.h"
#include "ztd-audit/run/archive_audit.h"
#include "ztd-audit/run/configs.h"
#include "ztd-audit/run/conflicts.h"
#include "ztd-audit/run/judgment.h"

#include <cstdint>
#include <vector>

namespace ztd_audit {

struct Reporting {
  RunWriter writer;
  HintFinder hints;
  Totals totals;         // the configs' findings
  Totals archive_totals; // the findings about the archive's members, and the unneeded ones
  std::uint64_t archive_bytes = 0;
  Pruned pruned; // with --prune, once the copy is written
  // The archive's verdicts, decided before the first config's findings; in every format but the
  // report, a config's efficiency line about a member that the archive needs is a note.
  const Judgment* judgment = nullptr;
  ArchiveView view;
  // The archive's members that other archives of the run hold too, and the paths that they
  // share; none for a run of one.
  const std::vector<MemberConflict>* conflicts = nullptr;
  const SharedPaths* shared = nullptr;
};

// Starts the output that every archive's report goes into: `archives` reports, written to
// `out`. Several archives' JSON documents go into one document's "archives" array.
Problem start_output(const Options& options, std::size_t archives, common::Output& out,
                     Reporting& report);

// Writes what a run that ran out of memory in an audit says: that line on standard error, after
// "ztd-audit: ", in every format and wherever the output goes (a file that -o names is not kept
// after it), and in the report also the audit's own memory message where the report would have
// been, as the reference audit writes it. Needs no memory.
void write_memory_failure(common::Output& out, Format format, common::StageFailure failure);

// Starts the report of the archive that `places` describes, of `archive_bytes` bytes, whose
// members `judgment` judges; of several archives' reports, each in the text formats after a
// heading line that names its archive.
Problem start_report(const Options& options, const Places& places, std::uint64_t archive_bytes,
                     const Judgment& judgment, const std::vector<Config>& configs,
                     Reporting& report);

// Audits one config, writes its findings and marks in `uses` what it names. A failure of
// memory has been told where the report would have been; its problem has no message.
Problem report_config(const Options& options, const ArchiveRecords& records,
                      const std::vector<SavedFinding>& saved, const Config& config, bool first,
                      MemberUses& uses, Reporting& report);

// Writes the findings about the archive's members, as the judgment gives them: litter,
// animations that no config names, members that no audit reads, and members that another
// archive of the run holds too.
Problem report_members(const ArchiveRecords& records, Reporting& report);

// Ends the archive's report; gives its exit code.
int end_report(const Options& options, Reporting& report);

// Ends the output after the last archive's report; k_exit_output_lost when it was lost.
int end_output_of_reports(Reporting& report);

} // namespace ztd_audit
