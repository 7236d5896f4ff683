#pragma once
// The files that a run writes, checked before anything is read against what it reads and
// against each other: no -o file, --prune copy or -k folder (nor a file that -k writes there)
// may be a config or an archive of the command line, lie in a folder that is audited, or be
// another output of the run. Two names are one place when their folders, with every link and
// spelling resolved, and their base names are the same; so another spelling or a linked folder
// counts, for a target that does not exist yet too. A link at a target's own name is replaced,
// not followed, so it is the link's place that counts; of a file that is read, both the link's
// and what it leads to.
#include "ztd-audit/cli/command_line.h"
#include "ztd-audit/run/problem.h"

namespace ztd_audit {

// Refuses, with code 64 and why, the first target that would write over an input of the run or
// over another output.
Problem check_targets(const Options& options);

} // namespace ztd_audit
