#pragma once
// The cleaned copy that --prune writes: the archive without the members whose removal the
// audit supports (unused sounds, texts and palettes, litter, and with --prune-notes also the
// animations that no config names and the members that no audit reads), never a member that a
// config names, nor a config, nor one that a --keep pattern matches.
#include "archive/archive.h"
#include "command_line.h"
#include "problem.h"
#include "report/member_states.h"

#include <string>
#include <vector>

namespace ztd_audit {

// Refuses an OUT that is the input itself (the same file or folder) or a folder, before
// anything is read; without --prune, nothing.
Problem check_prune_target(const Options& options);

// The members that the copy leaves out, by member index.
std::vector<bool> members_to_leave_out(const std::vector<Member>& members,
                                       const std::vector<MemberVerdict>& verdicts, bool notes,
                                       const std::vector<std::string>& keep_patterns);

// Writes the copy that --prune names, if any, and says in `pruned` what it left out.
Problem prune_archive(const Options& options, const Archive& archive,
                      const std::vector<MemberVerdict>& verdicts, Pruned& pruned);

} // namespace ztd_audit
