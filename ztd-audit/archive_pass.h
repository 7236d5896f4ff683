#pragma once
// One pass over an archive's members on several threads: every member is inflated once, as it
// streams, through the content scanner, and the members whose content is needed whole (the
// configs to audit) are kept. Whatever the number of threads, the results are the same: each
// member's results stand at its own place, and a failure is that of the first member in
// archive order that fails.
#include "content_scan.h"
#include "listings.h"
#include "zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztd_audit {

struct PassLimits {
  std::size_t line_limit = k_default_line_limit;       // a kept line, and a kept content
  std::size_t listing_limit = k_default_listing_limit; // all scans together
};

// What the pass found, by member index.
struct ArchivePass {
  std::vector<MemberScan> scans;
  std::vector<std::string> contents; // filled for the members asked for
  std::vector<std::uint32_t> crcs;   // of every member's content; a folder has none before
};

// Why the pass stopped; `listing` names the limit when `listing.fault` is set, `archive` the
// problem otherwise.
struct PassProblem {
  ArchiveProblem archive;
  ListingError listing;
  bool failed() const {
    return archive.error != ArchiveError::None || listing.fault != ListingFault::None;
  }
};

// Reads every member of `archive`, keeping the contents of those that `keep` marks.
PassProblem read_all_members(const Archive& archive, const std::vector<bool>& keep,
                             unsigned threads, const PassLimits& limits, ArchivePass& pass);

} // namespace ztd_audit
