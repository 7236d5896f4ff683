/*
 * Turns the CONFIG operands of a run, or their absence, into the ordered list of configs to audit.
 * choose_configs resets the ConfigChoice and hands it to one of two choosers: one scans the member
 * list, the other tries the disk and then the members for each operand. Content from disk is
 * filled in at once, while a member gets a mark in `keep` and empty content. A failed Problem ends
 * the choosing, but an operand that matches nothing only adds a message.
 */
#include "ztd-audit/run/configs.h"

#include "common/ascii.h"
#include "common/utf8_files.h"
#include "ztd-audit/archive/listed_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ztd_audit {
namespace {

namespace fs = std::filesystem;

// Reads a config file on disk whole, up to `limit` bytes and with the configs before it up to
// `total_limit`. False, with `error` the system's error number, when it cannot be opened.
Problem read_disk_config(const std::string& path, const ReadSettings& settings,
                         ConfigChoice& choice, std::string& content, bool& opened, int& error) {
  opened = false;
  std::FILE* file = common::open_utf8(path, "rb");
  if (file == nullptr) {
    // Saved at once, since a later library call may change errno before the caller builds its
    // message.
    error = errno;
    return {};
  }
  opened = true;
  char block[1 << 16];
  std::size_t got;
  Problem problem;
  while (!problem.failed() && (got = std::fread(block, 1, sizeof block, file)) > 0) {
    // The room left is compared, not the sum, so nothing can overflow; content never grows past
    // the limit, so the subtraction cannot wrap. With a limit of 599 a first block of 600 bytes
    // fails, while with 600 it passes.
    if (got > settings.line_limit - content.size()) {
      problem = {k_exit_bad_archive,
                 path + ": too large to hold in memory (a config of more than " +
                     std::to_string(settings.line_limit) + " bytes; see --max-line-mib)"};
    } else if (got > settings.configs_limit - choice.disk_bytes) {
      // disk_bytes runs on over all files of the choice: after one of 600 bytes, a limit of 1199
      // leaves 599, too few for another 600.
      problem = {k_exit_bad_archive,
                 path + ": too large to hold in memory (the configs together " + "hold more than " +
                     std::to_string(settings.configs_limit) + " bytes; see --max-configs-mib)"};
    } else {
      content.append(block, got);
      choice.disk_bytes += got;
    }
  }
  // fread gives 0 both at the end of the file and on an error; ferror tells them apart.
  if (!problem.failed() && std::ferror(file) != 0)
    problem = {k_exit_bad_archive, path + ": the config cannot be read"};
  std::fclose(file);
  return problem;
}

struct MemberMatch {
  std::size_t exact = SIZE_MAX;         // the member that the name names
  std::size_t in_other_case = SIZE_MAX; // else the first that differs from it only in case
};

// The member that a CONFIG names: the one of that name, or else, as a path typed on Windows is
// written, the one with / where the name has \.
MemberMatch member_named(const std::vector<Member>& members, const std::string& name) {
  std::string slashed = name;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  MemberMatch match;
  // The name as written is tried on all members before the slashed one, so a\b.wav finds its own
  // member even when a/b.wav is listed earlier.
  for (const std::string& wanted : {name, slashed})
    for (std::size_t i = 0; i < members.size() && match.exact == SIZE_MAX; ++i)
      if (members[i].name == wanted) match.exact = i;
  if (match.exact != SIZE_MAX) return match;
  for (std::size_t i = 0; i < members.size() && match.in_other_case == SIZE_MAX; ++i)
    if (common::equals_ignoring_case(members[i].name, name) ||
        common::equals_ignoring_case(members[i].name, slashed))
      match.in_other_case = i;
  return match;
}

Problem choose_all_members(const std::string& archive, const std::vector<Member>& members,
                           ConfigChoice& choice) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!is_config_member(members[i].name, origin_of(members[i]))) continue;
    choice.configs.push_back({name_as_listed(members[i].name, origin_of(members[i])), {}, i});
    choice.keep[i] = true;
  }
  if (choice.configs.empty())
    return {k_exit_no_input, archive + " holds no .uca or .ai file; name a CONFIG"};
  return {};
}

Problem choose_named(const std::string& archive, const std::vector<std::string>& named,
                     const ReadSettings& settings, const std::vector<Member>& members,
                     ConfigChoice& choice) {
  for (const std::string& argument : named) {
    std::error_code error;
    const fs::file_status status = fs::status(common::path_of_utf8(argument), error);
    if (fs::exists(status) && !fs::is_directory(status)) {
      Config config{argument, {}, SIZE_MAX};
      bool opened = false;
      int open_error = 0;
      const Problem problem =
          read_disk_config(argument, settings, choice, config.content, opened, open_error);
      if (problem.failed()) return problem;
      if (opened) {
        choice.configs.push_back(std::move(config));
      } else {
        // The file exists, so a member of the same name is not tried in its place.
        choice.unknown.push_back(argument + ": cannot be read: " + std::strerror(open_error));
      }
      continue;
    }
    const MemberMatch match = member_named(members, argument);
    if (match.exact == SIZE_MAX) {
      std::string message = argument + " is neither a file nor a member of " + archive;
      if (match.in_other_case != SIZE_MAX)
        message += "; its member " + members[match.in_other_case].name + " differs only in case";
      choice.unknown.push_back(message);
      continue;
    }
    // Headed as the member is named, not as typed: sub\Lion.AI gives the heading sub/Lion.AI.
    choice.configs.push_back({members[match.exact].name, {}, match.exact});
    choice.keep[match.exact] = true;
  }
  return {};
}

} // namespace

Problem choose_configs(const std::string& archive, const std::vector<std::string>& named,
                       const ReadSettings& settings, const std::vector<Member>& members,
                       ConfigChoice& choice) {
  return guarded([&] {
    choice = ConfigChoice{};
    // Both choosers set marks by member index, so `keep` must have its full size before either
    // runs.
    choice.keep.assign(members.size(), false);
    return named.empty() ? choose_all_members(archive, members, choice)
                         : choose_named(archive, named, settings, members, choice);
  });
}

} // namespace ztd_audit
