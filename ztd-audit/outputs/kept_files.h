#pragma once
// Writes what -k keeps: the five listings and the saved palette audit under the names that the
// by-hand commands use, and each audited config, so that those commands run on them unchanged.
#include "ztd-audit/outputs/kept_listings.h"

#include <string>
#include <string_view>
#include <vector>

namespace ztd_audit {

// A config to keep: the name it was audited under and its content.
struct KeptConfig {
  std::string name;
  std::string_view content;
};

// Writes every file into `folder`, which is made if need be, each whole or not at all and never
// through a link; on failure, a line that says which file could not be written and why.
bool write_kept_files(const std::string& folder, const Listings& listings, std::string_view saved,
                      const std::vector<KeptConfig>& configs, std::string& problem);

// The file name a kept config gets: its base name (after the last '/'), which gives the same
// internal name, unless that is no safe file name in one folder or is longer than 255 bytes;
// then "config-N" with N its position from 1.
std::string kept_config_name(std::string_view name, std::size_t position);

} // namespace ztd_audit
