#pragma once
// The configs to audit. A CONFIG is a file on disk when one exists at that path and is not a
// folder (a FIFO or /dev/stdin works), otherwise the path of a member of the archive, with / or
// \ between its folders, in the member's own case; with no CONFIG, every member whose name ends
// in .uca or .ai (any case) is audited, always as the archive holds it.
#include "ztd-audit/archive/member.h"
#include "ztd-audit/run/problem.h"
#include "ztd-audit/run/settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztd_audit {

struct Config {
  std::string heading; // the name in its "=== NAME ===" line, from which its internal name comes
  std::string content; // read from disk here, or from the archive by the pass
  std::size_t member = SIZE_MAX; // the member's index when it comes from the archive
};

struct ConfigChoice {
  std::vector<Config> configs;      // in the order to audit them
  std::vector<bool> keep;           // by member: the configs whose content the pass keeps
  std::vector<std::string> unknown; // a message for each CONFIG that is not audited
  std::size_t disk_bytes = 0;       // the contents read from disk together
};

// Chooses the configs of `members`, of the archive as `archive` gives it, that the CONFIG
// operands `named` name (every one when none does), reading those on disk; a member is
// headed by its own name. A CONFIG that is neither a file nor a member (its message names the
// member that it matches but for case), or a file that cannot be read, only gets its message.
Problem choose_configs(const std::string& archive, const std::vector<std::string>& named,
                       const ReadSettings& settings, const std::vector<Member>& members,
                       ConfigChoice& choice);

} // namespace ztd_audit
