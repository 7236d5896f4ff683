/*
 * Turns the audit's verdicts into a copy of the archive without its unneeded members. One flag per
 * member is worked out first, the writer then gets the archive with those flags, and only a copy
 * that was written is tallied in `pruned` from the same flags. Members, verdicts and flags share
 * one index, so their order must stay the same throughout.
 */
#include "prune.h"

#include "archive/cleaned_copy.h"
#include "glob.h"
#include "utf8_files.h"

#include <filesystem>
#include <system_error>

namespace ztd_audit {

namespace fs = std::filesystem;

Problem check_prune_target(const Options& options) {
  if (options.prune_to.empty()) return {};
  std::error_code error;
  const fs::path out = common::path_of_utf8(options.prune_to);
  // A path that is not there sets `error` rather than throwing, and its status is neither a folder
  // nor existing, so a new name passes both tests.
  const fs::file_status status = fs::status(out, error);
  if (fs::is_directory(status))
    return {k_exit_usage, "--prune: " + options.prune_to + " is a folder; name the file to write"};
  // The file system is asked, not the spelling: `./lion.ztd` and `lion.ztd` are one file.
  if (fs::exists(status) && fs::equivalent(out, common::path_of_utf8(options.archive), error))
    return {k_exit_usage, "--prune: " + options.prune_to +
                              " is the archive itself; name another file for the copy"};
  return {};
}

std::vector<bool> members_to_leave_out(const std::vector<Member>& members,
                                       const std::vector<MemberVerdict>& verdicts, bool notes,
                                       const std::vector<std::string>& keep_patterns) {
  std::vector<bool> drop(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (verdicts[i].state == MemberState::Needed) continue;
    // Without `notes`, an unread member stays whatever its reason, and an unneeded one goes only
    // if its reason is pruned by default.
    if (!notes &&
        (verdicts[i].state == MemberState::Unread || !pruned_by_default(verdicts[i].reason)))
      continue;
    bool kept = false;
    for (const std::string& pattern : keep_patterns)
      kept = kept || common::glob_matches(pattern, members[i].name);
    drop[i] = !kept;
  }
  return drop;
}

Problem prune_archive(const Options& options, const Archive& archive,
                      const std::vector<MemberVerdict>& verdicts, Pruned& pruned) {
  if (options.prune_to.empty()) return {};
  return guarded([&]() -> Problem {
    const std::vector<bool> drop =
        members_to_leave_out(archive.members, verdicts, options.prune_notes, options.keep_patterns);
    const CopyProblem problem = write_cleaned_copy(archive, drop, options.prune_to);
    switch (problem.failure) {
    case CopyFailure::None:
      break;
    case CopyFailure::Read:
    case CopyFailure::Check:
      return {k_exit_bad_archive, options.prune_to + ": " + problem.message + "; nothing written"};
    case CopyFailure::Write:
      return {k_exit_cannot_keep, problem.message};
    }
    // Every failure has returned by now, so `pruned` never tells of a copy that was not written.
    pruned.out = options.prune_to;
    for (std::size_t i = 0; i < drop.size(); ++i) {
      if (!drop[i]) continue;
      pruned.members.push_back(i);
      pruned.size += archive.members[i].uncompressed_size;
      pruned.stored_size += archive.members[i].compressed_size;
    }
    return {};
  });
}

} // namespace ztd_audit
