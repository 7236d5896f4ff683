#pragma once
// The cleaned copy that --prune writes: the archive without the members whose removal the
// judgment supports (unused sounds, texts and palettes, litter, and with --prune-notes also the
// animations that no config names and the members that no audit reads, then the palettes that
// only those needed), never a member that the archive needs, nor a config, nor one that a
// --keep pattern matches; on the repaired layout where the judgment repairs one, and none where
// the layout has no single repair.
#include "ztd-audit/archive/archive.h"
#include "ztd-audit/report/member_states.h"
#include "ztd-audit/run/judgment.h"
#include "ztd-audit/run/problem.h"
#include "ztd-audit/run/run_stages.h"

#include <string>
#include <vector>

namespace ztd_audit {

struct PruneSettings {
  std::string out;    // --prune: the copy to write; empty for none
  bool notes = false; // --prune-notes: also leave out what only notes find unneeded
  std::vector<std::string> keep_patterns; // --keep: members kept whatever the audit says
};

// Refuses an OUT that is the input itself (the same file or folder), a folder, or something
// that is no regular file to replace (a device, a FIFO, a descriptor), before anything is read;
// without --prune, nothing.
Problem check_prune_target(const PruneSettings& settings, const std::string& archive);

// Refuses the copy that --prune names when the layout has no single repair, with why.
Problem refuse_copy(const PruneSettings& settings, const Judgment& judgment);

// Writes the copy that --prune names, if any, and says in `pruned` what it left out.
Problem prune_archive(const PruneSettings& settings, const Run& run, const Judgment& judgment,
                      Pruned& pruned);

// The names that the copy gives the members, by member index: the repaired ones, or none.
std::vector<std::string> names_in_copy(const Judgment& judgment);

} // namespace ztd_audit
