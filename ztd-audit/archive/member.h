#pragma once
// One member of an archive, as its central directory (or, for a folder, the file system)
// describes it. Both the archive reader and the listings work on this record.
#include <cstdint>
#include <string>

namespace ztd_audit {

struct Member {
  std::string name;         // the name's bytes as the archive holds them
  std::uint16_t flags = 0;  // general-purpose bit flags
  std::uint16_t method = 0; // 0 stored, 8 deflated
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;  // where the member's local header starts in the file
  std::uint64_t central_offset = 0;       // where its central directory entry starts (zips)
  std::uint16_t version_made_by = 0x031e; // the host that wrote the name (0x03: Unix)
  std::uint32_t external_attributes = 0;
};

} // namespace ztd_audit
