/*
 * Takes one archive from its path to the state in which its configs can be audited, each step
 * filling the caller's Archive or Run and reporting failure as a Problem. An archive is opened
 * first, then read_archive runs the pass over its members and fills in the config contents, the
 * listing, the places and the cleared use marks. Only then do records_of and audit_palettes have
 * what they hand to the audits. The places and the records point into the Run, so it must stay
 * where it is while they are in use.
 */
#include "ztd-audit/run/run_stages.h"

#include "ztd-audit/run/reporting.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>

namespace ztd_audit {

std::string what_to_drop() {
  return "drop the folder that holds animals" + std::string(1, k_path_separator) +
         " and the config (or the .ztd made of it)";
}

Problem open_archive_at(const std::string& path, Archive& archive) {
  return guarded([&]() -> Problem {
    const ArchiveProblem problem = open_archive(path, archive);
    if (problem.error == ArchiveError::None) return {};
    if (problem.error == ArchiveError::OutOfMemory) return out_of_memory();
    const int code = problem.error == ArchiveError::Missing ? k_exit_no_input : k_exit_bad_archive;
    std::string message = path + ": " + describe(problem);
    if (problem.error == ArchiveError::Empty) message += "; " + what_to_drop();
    if (problem.error == ArchiveError::OtherArchive) message += "; unpack it and " + what_to_drop();
    return {code, message};
  });
}

// A nonzero jobs setting is taken as it stands. Otherwise the clamp matters at both ends:
// hardware_concurrency may give 0 when the count is unknown, which becomes 1, while 512 becomes
// 256.
unsigned thread_count(const ReadSettings& settings) {
  if (settings.jobs != 0) return settings.jobs;
  // As many as -j takes at most.
  return std::clamp(std::thread::hardware_concurrency(), 1u, 256u);
}

std::string skipped_folders_message(const std::string& path, const Archive& archive) {
  const std::size_t count = archive.skipped_vcs_folders;
  if (count == 0) return "";
  const std::string& first = archive.first_skipped_vcs_folder;
  const std::string what =
      count == 1 ? "the version control folder " + first
                 : std::to_string(count) + " version control folders, the first of them " + first;
  return path + ": skipped " + what + " (not part of the mod)";
}

Problem read_archive(const ReadSettings& settings, const std::string& archive, Run& run,
                     PassProgress* progress) {
  return guarded([&]() -> Problem {
    const PassLimits limits{settings.line_limit, settings.listing_limit, settings.configs_limit,
                            run.choice.disk_bytes};
    // A cleaned copy checks each member's data against what the pass read.
    const PassProblem problem =
        read_all_members(run.archive, run.choice.keep, thread_count(settings), limits, run.pass,
                         progress, settings.check_data);
    if (problem.archive.error == ArchiveError::OutOfMemory) return out_of_memory();
    if (problem.archive.error != ArchiveError::None)
      return {k_exit_bad_archive, archive + ": " + describe(problem.archive)};
    if (problem.listing.fault != ListingFault::None)
      return {k_exit_bad_archive, archive + ": " + describe(problem.listing)};
    // A folder's CRC-32s come from the one read that the pass makes.
    if (run.archive.kind == ArchiveKind::Folder)
      for (std::size_t i = 0; i < run.archive.members.size(); ++i)
        run.archive.members[i].crc32 = run.pass.crcs[i];
    // A member named twice is audited twice: only its last config takes the content over.
    std::vector<Config>& configs = run.choice.configs;
    for (auto config = configs.begin(); config != configs.end(); ++config) {
      // SIZE_MAX marks a config that comes from no member; it keeps the content it has, and the
      // value must not index the pass's contents.
      if (config->member == SIZE_MAX) continue;
      std::string& content = run.pass.contents[config->member];
      // Looks only at later configs. With configs on members 5, 2 and 5, the first copies its
      // content and the other two move theirs; moving at the first would leave the third without
      // its text. Afterwards the pass's contents for these members must not be relied on.
      const bool again = std::any_of(config + 1, configs.end(), [&](const Config& later) {
        return later.member == config->member;
      });
      config->content = again ? content : std::move(content);
    }
    run.listed = list_members(run.archive.members);
    run.places = {&run.archive.members, archive, run.archive.kind == ArchiveKind::Folder};
    // One entry per member, by index, cleared because the audits add their marks to it bit by bit.
    run.uses.bits.assign(run.archive.members.size(), 0);
    return {};
  });
}

ArchiveRecords records_of(const Run& run) {
  return {&run.archive.members, &run.listed, &run.pass};
}

Problem audit_palettes(Run& run, const Writers& writers) {
  const common::StageFailure failure = run_palette_audit(records_of(run), run.saved, run.uses);
  if (failure == common::StageFailure::None) return {};
  write_memory_failure(writers, failure);
  // The message is empty because the failure has just been written out; text here could tell it
  // twice.
  return {k_exit_no_memory, ""};
}

} // namespace ztd_audit
