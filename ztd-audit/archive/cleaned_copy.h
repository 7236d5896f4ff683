#pragma once
// Writes a copy of an archive without some of its members, each under its own name or one that
// the caller gives it. From a zip, each kept member's local header (with its new name, if it has
// one), data and data descriptor go out as the archive holds them, in the archive's
// order, the data's CRC-32 checked as it goes, under a new central directory whose entries are the
// old ones at their new offsets, with ZIP64's end record where the counts or offsets need it, and
// the archive's comment; bytes before the zip stay behind. From a folder, the copy is the zip that
// `zip -r` inside it would make: its files deflated, named by their paths below it. The copy goes
// to a temporary beside OUT and is read back, each kept member where it was written and as long
// (a packed folder's read whole), before it is renamed over OUT: a failure leaves no OUT.
#include "ztd-audit/archive/archive.h"
#include "ztd-audit/archive/zip_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ztd_audit {

// Why no copy was made.
enum class CopyFailure { None, Read, Write, Check };

struct CopyProblem {
  CopyFailure failure = CopyFailure::None;
  std::string message; // names the file or the member and what went wrong
};

// Copies `archive` to `out` (UTF-8) without the members that `drop` marks, by member index,
// each under the name that `names` gives it (by member index; an empty name leaves the member
// out), or, with no names, under its own. From a zip, each kept member's bytes are copied from
// `extents`, where the audit found its local header, data and descriptor, and checked as they
// are copied: its local header against its extent, its data against `data_crcs`, the CRC-32 of
// its data when the audit read it (both by member index; ArchivePass::extents and ::data_crcs):
// an archive changed since then gives no copy.
CopyProblem write_cleaned_copy(const Archive& archive, const std::vector<bool>& drop,
                               const std::vector<std::string>& names,
                               const std::vector<std::uint32_t>& data_crcs,
                               const std::vector<MemberExtent>& extents, const std::string& out);

// Gives a central directory entry (its fixed fields, name, extra field and comment) the local
// header offset `offset`: in its own field while that holds it, else in its ZIP64 extra field,
// which gains the offset, or is added, when the entry had no need of it. False when its ZIP64
// field lacks what the entry marks, or the extra field would grow past 65,535 bytes.
bool set_entry_offset(std::string& entry, std::uint64_t offset);

// The local header that a folder's file gets in the copy before its data is known, its CRC-32
// and compressed size left for later: the file deflated, or stored when it is empty. Where the
// deflate data could reach 4 GiB, at deflate's worst expansion, the header holds a ZIP64 field
// of both sizes from the start, so that it keeps its length whatever the data become.
std::string packed_local_header(const Member& member);

// A piece of a cleaned copy: its `bytes` where it has them, else `length` bytes of the archive
// at `offset`.
struct CopyPiece {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::string bytes;
};

// The cleaned copy of the zip `archive` without the members that `drop` marks, as the pieces
// that, put together in order, are the bytes that write_cleaned_copy writes: for a caller that
// joins the archive's pieces itself where copying them costs more (the page, which hands the
// dropped file's slices to the browser). The planned copy is read back as write_cleaned_copy
// reads the file it wrote, through the pieces: its directory, and each member at its place and
// as long.
CopyProblem plan_cleaned_copy(const Archive& archive, const std::vector<bool>& drop,
                              const std::vector<std::string>& names,
                              std::vector<CopyPiece>& pieces);

} // namespace ztd_audit
