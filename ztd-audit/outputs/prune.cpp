/*
 * Checks that a cleaned copy may be written, writes it, and records what it leaves out.
 * check_prune_target needs only the settings and the archive's path, so it can run before the
 * audit; refuse_copy and prune_archive work from its judgment. The three return an empty Problem
 * to go on, also when settings.out is empty.
 */
#include "ztd-audit/outputs/prune.h"

#include "common/atomic_file.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/cleaned_copy.h"

#include <filesystem>
#include <system_error>

namespace ztd_audit {

namespace fs = std::filesystem;

Problem check_prune_target(const PruneSettings& settings, const std::string& archive) {
  if (settings.out.empty()) return {};
  std::error_code error;
  const fs::path out = common::path_of_utf8(settings.out);
  // With an error code, a failed look-up is told by the status, not thrown: an OUT that does not
  // exist yet is no folder, and skips the comparison with the archive below.
  const fs::file_status status = fs::status(out, error);
  if (fs::is_directory(status))
    return {k_exit_usage, "--prune: " + settings.out + " is a folder; name the file to write"};
  // The copy is there whole or not at all, which a device, a FIFO or a descriptor written in
  // place cannot be.
  if (common::writes_in_place(settings.out))
    return {k_exit_usage,
            "--prune: " + settings.out + " is not a regular file; name a file for the copy"};
  // fs::equivalent compares the files, not their spellings, so "./a.ztd" or a link to "a.ztd" is
  // refused too.
  if (fs::exists(status) && fs::equivalent(out, common::path_of_utf8(archive), error))
    return {k_exit_usage,
            "--prune: " + settings.out + " is the archive itself; name another file for the copy"};
  return {};
}

Problem refuse_copy(const PruneSettings& settings, const Judgment& judgment) {
  if (settings.out.empty() || judgment.no_copy.empty()) return {};
  return {k_exit_bad_archive, "--prune: no copy written: " + judgment.no_copy +
                                  "; lay the files out as the game reads them, then audit again"};
}

std::vector<std::string> names_in_copy(const Judgment& judgment) {
  std::vector<std::string> names;
  for (const Member& member : judgment.repair.members) names.push_back(member.name);
  return names;
}

Problem prune_archive(const PruneSettings& settings, const Run& run, const Judgment& judgment,
                      Pruned& pruned) {
  if (settings.out.empty()) return {};
  return guarded([&]() -> Problem {
    const Archive& archive = run.archive;
    LeftOut left_out;
    if (Problem problem =
            members_to_leave_out(run, judgment, settings.notes, settings.keep_patterns, left_out);
        problem.failed())
      return problem;
    const std::vector<bool>& drop = left_out.drop;
    const CopyProblem problem = write_cleaned_copy(
        archive, drop, names_in_copy(judgment), run.pass.data_crcs, run.pass.extents, settings.out);
    switch (problem.failure) {
    case CopyFailure::None:
      break;
    case CopyFailure::Read:
    case CopyFailure::Check:
      return {k_exit_bad_archive, settings.out + ": " + problem.message + "; nothing written"};
    case CopyFailure::Write:
      return {k_exit_cannot_keep, problem.message};
    }
    // Filled in only after the copy is written, so that a failure above leaves `pruned` as it
    // came.
    pruned.out = settings.out;
    // Members and reasons grow together, so that the same index in both is about one member: a
    // `drop` of {false, true, false, true} appends members 1 and 3. The sizes add to what `pruned`
    // holds already.
    for (std::size_t i = 0; i < drop.size(); ++i) {
      if (!drop[i]) continue;
      pruned.members.push_back(i);
      pruned.reasons.push_back(left_out.reason[i]);
      pruned.size += archive.members[i].uncompressed_size;
      pruned.stored_size += archive.members[i].compressed_size;
    }
    pruned.repair = repair_text(judgment.repair);
    return {};
  });
}

} // namespace ztd_audit
