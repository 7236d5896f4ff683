// libFuzzer harness for the cleaned copy's planner, the page's way of making the copy. An input
// is two bytes and an archive: the first byte marks the members to leave out (member i when bit
// i % 8 is set), the second, when odd, gives every member a name under "r/" as a repaired
// layout does (and leaves out those of a name that ends in "~"). The archive is opened, the copy
// planned, and its pieces joined from the archive's bytes.
//
// Two properties are checked, and a breach aborts the run. A copy is planned whenever every kept
// member's extent can be found in the archive: the copy of a readable archive reads back. And a
// planned copy opens as a zip of the kept members under their names in the copy, in order, each
// of which reads as it read in the archive: the same outcome, size and CRC-32 of its content
// (up to 16 MiB of content in all, so that a small input that inflates hugely cannot make a run
// long).
#include "ztd-audit/archive/cleaned_copy.h"
#include "ztd-audit/archive/zip_reader.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ztd_audit;

constexpr std::uint64_t k_output_cap = 16u << 20;

// The bytes that came out in all, and one member's size and CRC-32; stops the read at the cap.
struct Digest final : ChunkSink {
  explicit Digest(std::uint64_t total) : total(total) {}
  std::uint64_t total = 0;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  bool take(const char* data, std::size_t part) override {
    total += part;
    size += part;
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(part)));
    return total < k_output_cap;
  }
};

// The name that member `index` has in the copy; an empty name given leaves it out, while a
// member of an empty name of its own is copied as it is.
const std::string& name_in_copy(const Archive& archive, const std::vector<std::string>& names,
                                std::size_t index) {
  return names.empty() ? archive.members[index].name : names[index];
}

// Whether every member that the copy keeps has an extent in the archive.
bool kept_extents_found(const Archive& archive, const std::vector<bool>& drop,
                        const std::vector<std::string>& names) {
  ArchiveFile handle;
  if (open_archive_handle(archive, handle).error != ArchiveError::None) return false;
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    if (drop[i] || (!names.empty() && names[i].empty())) continue;
    MemberExtent extent;
    if (member_extent(archive, handle, i, extent).error != ArchiveError::None) return false;
  }
  return true;
}

void check_copy_reads_back(const Archive& archive, const std::vector<bool>& drop,
                           const std::vector<std::string>& names, const std::string& copy_bytes) {
  Archive copy;
  if (open_archive_bytes(copy_bytes, copy).error != ArchiveError::None) std::abort();
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < archive.members.size(); ++i)
    if (!drop[i] && (names.empty() || !names[i].empty())) kept.push_back(i);
  if (copy.members.size() != kept.size()) std::abort();
  std::uint64_t total = 0;
  for (std::size_t k = 0; k < kept.size() && total < k_output_cap; ++k) {
    const std::size_t i = kept[k];
    if (copy.members[k].name != name_in_copy(archive, names, i)) std::abort();
    Digest before(total), after(total);
    const ArchiveProblem read = read_member(archive, i, before);
    const ArchiveProblem read_again = read_member(copy, k, after);
    if (read.error == ArchiveError::SinkStopped) break;
    if (read.error != read_again.error) std::abort();
    if (read.error == ArchiveError::None && (before.size != after.size || before.crc != after.crc))
      std::abort();
    total = before.total;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view zip(reinterpret_cast<const char*>(data) + 2, size - 2);
  Archive archive;
  if (open_archive_bytes(zip, archive).error != ArchiveError::None) return 0;
  std::vector<bool> drop(archive.members.size());
  for (std::size_t i = 0; i < drop.size(); ++i) drop[i] = ((data[0] >> (i % 8)) & 1) != 0;
  std::vector<std::string> names;
  if ((data[1] & 1) != 0) {
    for (const Member& member : archive.members) {
      const bool left_out = !member.name.empty() && member.name.back() == '~';
      names.push_back(left_out ? "" : "r/" + member.name);
    }
  }
  std::vector<CopyPiece> pieces;
  const CopyProblem planned = plan_cleaned_copy(archive, drop, names, pieces);
  if (planned.failure != CopyFailure::None) {
    if (kept_extents_found(archive, drop, names)) std::abort();
    return 0;
  }
  std::string copy;
  for (const CopyPiece& piece : pieces) {
    if (piece.bytes.empty()) {
      if (piece.offset > zip.size() || piece.length > zip.size() - piece.offset) std::abort();
      copy.append(zip.substr(piece.offset, piece.length));
    } else {
      if (piece.bytes.size() != piece.length) std::abort();
      copy += piece.bytes;
    }
  }
  check_copy_reads_back(archive, drop, names, copy);
  return 0;
}
