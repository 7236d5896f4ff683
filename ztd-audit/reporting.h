#pragma once
// Audits each config with the palette audit's findings replayed and shows its findings in the
// format asked for: the report as the findings come, the other formats as each config's audit
// ends, keeping nothing of a config after it but its counts; then the run's end, the hints and
// the exit code that the findings and --fail-on give.
#include "audit.h"
#include "command_line.h"
#include "configs.h"
#include "output.h"
#include "report/collection.h"

#include <vector>

namespace ztd_audit {

// Writes what a run that ran out of memory in an audit says: in the report the audit's own
// memory message, where the report would have been; in the other formats that line on standard
// error, so that standard output stays one document.
void write_memory_failure(common::Output& out, Format format, common::StageFailure failure);

// Audits every config and writes the findings to `out`; gives the run's exit code.
int report_configs(const Options& options, const ArchiveRecords& records,
                   const std::vector<SavedFinding>& saved, const Places& places,
                   const std::vector<Config>& configs, common::Output& out);

} // namespace ztd_audit
