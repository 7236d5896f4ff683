#pragma once
// One pass over an archive's members on several threads: every member is inflated once, as it
// streams, through the content scanner, and the members whose content is needed whole (the
// configs to audit) are kept. The dir1 lines and palette names that the scans find are kept
// once per archive, at the first member in archive order that holds them, as the recipes' awk
// keeps the first of each line; what is kept of them is bounded by the listing limit.
// Whatever the number of threads, the results are the same: each member's results stand at its
// own place, and a failure is that of the first member in archive order that fails.
#include "ztd-audit/archive/archive.h"
#include "ztd-audit/archive/content_scan.h"
#include "ztd-audit/archive/zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztd_audit {

struct PassLimits {
  std::size_t line_limit = 0;     // a kept line, and one kept content
  std::size_t listing_limit = 0;  // the dir1 lines together, and the palette names together
  std::size_t contents_limit = 0; // the kept contents together
  std::size_t contents_held = 0;  // of contents_limit, what the configs on disk already hold
};

// The other members that hold a line besides its first, for a judge that leaves members out:
// up to k_holders_kept of them, and whether there are more.
constexpr std::size_t k_holders_kept = 16;
struct OtherHolders {
  std::vector<std::size_t> members; // in the order they were read
  bool more = false;
};

// A line of an animation member that holds "dir1", at the first member that holds it.
struct Dir1Line {
  std::string text;
  std::size_t member = 0;
  std::uint64_t line = 0; // in the member, from 1
  OtherHolders others;
};

// A palette name in a member's content, at the first member that holds it.
struct PaletteName {
  std::string text;
  std::size_t member = 0;
  OtherHolders others;
};

// What a member's content holds, by the bits of ArchivePass::content.
constexpr std::uint8_t k_names_palette = 1; // a printable run that names a palette: an image
constexpr std::uint8_t k_holds_dir1 = 2;    // a dir1 line of an animation

struct ArchivePass {
  std::vector<Dir1Line> dir1_lines; // each once, in the archive order of their first members
  std::vector<PaletteName> palette_names;
  std::vector<std::uint8_t> content; // by member index
  std::vector<std::string> contents; // by member index, filled for the members asked for
  std::vector<std::uint32_t> crcs;   // of every member's content; a folder has none before
  // Of every zip member's data as stored, when the pass is asked for them: what a cleaned copy
  // checks the bytes it copies against.
  std::vector<std::uint32_t> data_crcs;
  // With data_crcs, where each zip member's local header, data and descriptor lie, as the pass
  // found them: what a cleaned copy copies, with no second read of the local headers.
  std::vector<MemberExtent> extents;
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

// Told after each member is read: the members read so far and the archive's count, one call
// at a time whatever the thread.
struct PassProgress {
  virtual void member_read(std::size_t done, std::size_t total) = 0;

protected:
  ~PassProgress() = default;
};

// Reads every member of `archive` on up to `threads` threads (fewer when no more can be started
// or given a file handle), keeping the contents of those that `keep` marks, and with
// `data_crcs` the CRC-32 of each zip member's data and its extent; `progress`, when given, is told
// of each member read.
PassProblem read_all_members(const Archive& archive, const std::vector<bool>& keep,
                             unsigned threads, const PassLimits& limits, ArchivePass& pass,
                             PassProgress* progress = nullptr, bool data_crcs = false);

} // namespace ztd_audit
