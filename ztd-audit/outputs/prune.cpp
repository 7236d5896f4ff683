#include "ztd-audit/outputs/prune.h"

#include "common/atomic_file.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/cleaned_copy.h"

#include <filesystem>
#include <system_error>

namespace ztd_audit {

namespace fs = std::filesystem;

Problem check_prune_target(const Options& options) {
  if (options.prune_to.empty()) return {};
  std::error_code error;
  const fs::path out = common::path_of_utf8(options.prune_to);
  const fs::file_status status = fs::status(out, error);
  if (fs::is_directory(status))
    return {k_exit_usage, "--prune: " + options.prune_to + " is a folder; name the file to write"};
  // The copy is there whole or not at all, which a device, a FIFO or a descriptor written in
  // place cannot be.
  if (common::writes_in_place(options.prune_to))
    return {k_exit_usage,
            "--prune: " + options.prune_to + " is not a regular file; name a file for the copy"};
  if (fs::exists(status) && fs::equivalent(out, common::path_of_utf8(options.archive), error))
    return {k_exit_usage, "--prune: " + options.prune_to +
                              " is the archive itself; name another file for the copy"};
  return {};
}

Problem refuse_copy(const Options& options, const Judgment& judgment) {
  if (options.prune_to.empty() || judgment.no_copy.empty()) return {};
  return {k_exit_bad_archive, "--prune: no copy written: " + judgment.no_copy +
                                  "; lay the files out as the game reads them, then audit again"};
}

std::vector<std::string> names_in_copy(const Judgment& judgment) {
  std::vector<std::string> names;
  for (const Member& member : judgment.repair.members) names.push_back(member.name);
  return names;
}

Problem prune_archive(const Options& options, const Run& run, const Judgment& judgment,
                      Pruned& pruned) {
  if (options.prune_to.empty()) return {};
  return guarded([&]() -> Problem {
    const Archive& archive = run.archive;
    LeftOut left_out;
    if (Problem problem = members_to_leave_out(run, judgment, options.prune_notes,
                                               options.keep_patterns, left_out);
        problem.failed())
      return problem;
    const std::vector<bool>& drop = left_out.drop;
    const CopyProblem problem = write_cleaned_copy(archive, drop, names_in_copy(judgment),
                                                   run.pass.data_crcs, options.prune_to);
    switch (problem.failure) {
    case CopyFailure::None:
      break;
    case CopyFailure::Read:
    case CopyFailure::Check:
      return {k_exit_bad_archive, options.prune_to + ": " + problem.message + "; nothing written"};
    case CopyFailure::Write:
      return {k_exit_cannot_keep, problem.message};
    }
    pruned.out = options.prune_to;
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
