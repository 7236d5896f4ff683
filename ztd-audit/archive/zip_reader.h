#pragma once
// Reads a zip archive's central directory into Members and streams a member's content to a
// sink, from a file or from bytes in memory; a folder read by folder_reader.h fills the same
// Archive. Stored and deflated members are read, with their CRC-32 and sizes checked against the
// directory. Archive comments, bytes before the zip (self-extracting archives), ZIP64 records
// and data descriptors are understood; split archives, encryption and other methods are refused,
// and so are members whose local data overlap each other or the central directory, before any
// of them is inflated (such an archive makes the same data inflate once per member).
// Extra fields other than ZIP64's, file comments, attributes and the data descriptors' copies of
// the sizes and CRC-32 are ignored: the central directory is the truth.
#include "ztd-audit/archive/archive.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ztd_audit {

// Opens the zip file at `path` (UTF-8) and reads its central directory into `archive`.
ArchiveProblem open_archive_file(const std::string& path, Archive& archive);
// Reads the central directory of the zip held in `bytes`, which must outlive `archive`.
ArchiveProblem open_archive_bytes(std::string_view bytes, Archive& archive);
// Reads the central directory of the zip of `handle.size` bytes that `handle.source` reads,
// and gives the handle its chunk buffers; the members' extents are then found through `handle`.
ArchiveProblem open_archive_source(ArchiveFile& handle, Archive& archive);

// Where a zip member's bytes lie in the file: its local header, its data, and the end of its
// data and data descriptor.
struct MemberExtent {
  std::uint64_t header = 0;
  std::uint64_t data = 0;
  std::uint64_t end = 0;
};

// Reads zip member `index`'s local header through `handle`, whose chunk buffers are there, and
// finds its extent; refuses one that runs past the file or into what follows it.
ArchiveProblem member_extent(const Archive& archive, ArchiveFile& handle, std::size_t index,
                             MemberExtent& extent);

// Streams zip member `index` through `handle`, whose chunk buffers are there, to `sink`, then
// checks its size and CRC-32 against the directory. A deflated member of at most the handle's
// whole_member_limit is inflated in one call into the handle's buffers and handed over in
// chunks; the sink sees the same content and the same outcome either way. With `data_crc`, gives
// the CRC-32 of the member's data as stored, as it was read, and with `extent` where its bytes
// lie, as its local header was read: for a later copy of those bytes.
ArchiveProblem read_zip_member(const Archive& archive, ArchiveFile& handle, std::size_t index,
                               ChunkSink& sink, std::uint32_t* data_crc = nullptr,
                               MemberExtent* extent = nullptr);

// `crc` carried on over `size` bytes at `data`: with libdeflate's CRC-32 where the build has it,
// else zlib's.
std::uint32_t update_crc32(std::uint32_t crc, const char* data, std::size_t size);

// Whether this build inflates the members that fit a handle's limit in one call (with
// libdeflate); otherwise every member streams through zlib.
bool inflates_members_whole();

} // namespace ztd_audit
