#pragma once
// Archives built in a test process, member by member: stored or deflated by zlib at a chosen
// level, with a ZIP64 extra field where asked, and the little-endian fields that a test patches
// to make a fault. For the tests of the archive readers, the pass and ztd-audit's runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztd_audit::test_archive {

// Compressible text of `size` bytes.
std::string text_of_size(std::size_t size, const std::string& seed);
// Bytes that do not compress, from a fixed seed.
std::string noise_of_size(std::size_t size, std::uint32_t seed);

std::uint16_t get16(const std::string& bytes, std::size_t at);
std::uint32_t get32(const std::string& bytes, std::size_t at);
void put16(std::string& bytes, std::size_t at, std::uint32_t value);
void put32(std::string& bytes, std::size_t at, std::uint32_t value);

// A member for build_zip: its name, method, data as stored, and content's CRC-32 and size.
struct BuiltMember {
  std::string name;
  std::uint16_t method = 0;
  std::string data;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  bool zip64 = false;      // the central entry's sizes and offset only in a ZIP64 extra field
  bool descriptor = false; // the CRC-32 and sizes in a data descriptor after the data (bit 3)
  bool descriptor_signature = true; // the descriptor starts with its signature
  bool wide_descriptor = false;     // the descriptor's sizes of 8 bytes each, as ZIP64 writes them
  bool local_zip64 = false;         // a local ZIP64 field with both sizes, 0xffffffff in theirs
  std::string comment;              // the central entry's comment
};

BuiltMember stored_member(const std::string& name, const std::string& content);
// `content` as raw deflate data at `level`, in one call, as a zip writer makes a member's data.
std::string deflate_raw(const std::string& content, int level);
BuiltMember deflated_member(const std::string& name, const std::string& content, int level);
// A member of `size` bytes of 'a' (at least 259) as one block of the fixed codes: a literal,
// then matches at distance 1, the first of them of length code 286. zlib refuses that code;
// libdeflate reads it as a match of 258 bytes. So whether the member reads tells which of the
// two inflated it.
BuiltMember lenient_member(const std::string& name, std::size_t size);

// A plain zip of the members: local headers and data, the central directory, the end record
// (with ZIP64's end record before it for 65,535 members or more).
std::string build_zip(const std::vector<BuiltMember>& members);

} // namespace ztd_audit::test_archive
