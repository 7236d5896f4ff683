#pragma once
// A run's report, once per archive for any number of writers: each config's audit, with the
// palette audit's findings replayed, its findings handed to every writer (the report's lines as
// they come, the other formats' as the config's audit ends, keeping nothing of a config after
// it but its counts); the findings about the archive's members, once every config has said
// what it uses; the cleaned copy, if one is asked for; and the end: the totals, the hints, the
// members' states, what a cleaned copy left out and the verdict, and the exit code that the
// findings and --fail-on give.
#include "common/output.h"
#include "common/stage.h"
#include "ztd-audit/report/member_states.h"
#include "ztd-audit/report/writer.h"
#include "ztd-audit/run/conflicts.h"
#include "ztd-audit/run/judgment.h"
#include "ztd-audit/run/problem.h"
#include "ztd-audit/run/run_stages.h"
#include "ztd-audit/run/settings.h"
#include "ztd-audit/run/suppressions.h"

#include <string>
#include <vector>

namespace ztd_audit {

// What the archive shares with the other archives of the run: the members that they hold too,
// and the paths that they share; none for a run of one.
struct Shares {
  const std::vector<MemberConflict>* conflicts = nullptr;
  const SharedPaths* shared = nullptr;
};

// The cleaned copy, written once the archive's findings are, so that the report's end can say
// what it left out.
class CopyStep {
public:
  virtual Problem write(Pruned& pruned) = 0;

protected:
  ~CopyStep() = default;
};

// Writes what a run that ran out of memory in an audit says: that line on standard error, after
// "ztd-audit: ", in every format and wherever the output goes (a file that -o names is not kept
// after it), and what each writer leaves in its output (the report: the audit's own memory
// message where the report would have been, as the reference audit writes it). Needs no memory.
void write_memory_failure(const Writers& writers, common::StageFailure failure);

// Starts every writer's output, before the first archive.
Problem start_output(const Writers& writers);

// What the formats say on standard error after an archive's output (the counts, the names of
// the unneeded members, the hints), for a caller that shows them itself: the lines without
// their line feeds, and the verdict line, "" for a format that tells none.
struct SideNotes {
  std::vector<std::string> lines;
  std::string verdict;
};

// Reports the archive of `run`, whose members `judgment` judges, to every writer, each config
// audited once; with `copy`, writes the cleaned copy before the end. `code` is the archive's
// exit code once its report has ended; a failure before that is the problem, and a failure of
// memory has been told in the writers' outputs (its problem has no message). With `held`, what
// would go on standard error after the archive's output is kept there instead. With
// `suppressor`, its ignore rules and baseline set findings aside, which the writers show as
// such and the exit code leaves out.
Problem report_archive(const AuditSettings& settings, const Run& run, const Judgment& judgment,
                       const Shares& shares, const Writers& writers, CopyStep* copy, int& code,
                       SideNotes* held = nullptr, Suppressor* suppressor = nullptr);

// Ends every writer's output after the last archive's report; k_exit_output_lost when one was
// lost.
int end_output_of_reports(const Writers& writers);

} // namespace ztd_audit
