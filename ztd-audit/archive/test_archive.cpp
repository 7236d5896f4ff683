/*
 * Generates repeatable content, wraps it in member records and lays those out in memory as the
 * bytes of a zip. A record's CRC-32 and size come from the uncompressed content, whatever form its
 * data takes, so a reader can check what it inflates. The layout goes through the little-endian
 * put functions, which write into strings already sized for the field. The member flags change
 * only how sizes and offsets are recorded, not the data.
 */
#include "ztd-audit/archive/test_archive.h"

#include <zlib.h>

namespace ztd_audit::test_archive {

// Whole numbered lines are added until the size is reached, then the surplus is cut, so the last
// line may be partial; size 0 gives an empty string.
std::string text_of_size(std::size_t size, const std::string& seed) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text +=
        seed + " line " + std::to_string(line) + " dir1 = pal" + std::to_string(line % 7) + "\n";
  }
  text.resize(size);
  return text;
}

std::string noise_of_size(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes on each run. The top
    // byte is used because the low bits of such a generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

std::uint16_t get16(const std::string& bytes, std::size_t at) {
  // Going through unsigned char keeps a byte from 0x80 up from sign-extending over the other half:
  // 0x34, 0x92 reads as 0x9234.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::uint32_t get32(const std::string& bytes, std::size_t at) {
  return get16(bytes, at) | static_cast<std::uint32_t>(get16(bytes, at + 2)) << 16;
}
// Overwrites two existing bytes and never grows the string; bits above the 16th are dropped.
void put16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xff);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
}
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, value & 0xffff);
  put16(bytes, at + 2, value >> 16);
}

BuiltMember stored_member(const std::string& name, const std::string& content) {
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  BuiltMember member;
  member.name = name;
  member.data = content;
  member.crc = crc;
  member.size = content.size();
  return member;
}

std::string deflate_raw(const std::string& content, int level) {
  z_stream stream{};
  // Negative window bits give raw deflate without zlib's header and trailer, the form a zip member
  // holds.
  deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound needs the initialised stream, and leaves enough room for the single Z_FINISH call to
  // complete.
  std::string data(deflateBound(&stream, content.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(data.data());
  stream.avail_out = static_cast<uInt>(data.size());
  deflate(&stream, Z_FINISH);
  data.resize(data.size() - stream.avail_out);
  deflateEnd(&stream);
  return data;
}

BuiltMember deflated_member(const std::string& name, const std::string& content, int level) {
  // Keeps the CRC-32 and size of the uncompressed content; only the method and the data change.
  BuiltMember member = stored_member(name, content);
  member.method = 8;
  member.data = deflate_raw(content, level);
  return member;
}

namespace {

// Bits in the order that deflate reads them: each value from its lowest bit.
struct BitWriter {
  std::string bytes;
  // Starting at 8 makes the first put append a byte.
  int used = 8; // bits of the last byte
  void put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used == 8) {
        bytes += '\0';
        used = 0;
      }
      // Fills a byte from its lowest bit: put(1, 1) then put(1, 2) gives 0x03.
      bytes.back() = static_cast<char>(bytes.back() | (((value >> i) & 1) << used++));
    }
  }
  // A Huffman code goes from its highest bit.
  void put_code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) put((code >> i) & 1, 1);
  }
};

} // namespace

BuiltMember lenient_member(const std::string& name, std::size_t size) {
  BitWriter out;
  out.put(1, 1); // the last block
  out.put(1, 2); // of the fixed codes
  const auto literal_a = [&out] { out.put_code(0x30 + 'a', 8); };
  const auto match_258 = [&out](int length_symbol) {
    // Fixed codes for symbols 280 to 287 are 8 bits from 0xc0, so 285 is written as 0xc5 and 286
    // as 0xc6.
    out.put_code(0xc0 + (length_symbol - 280), 8);
    out.put_code(0, 5); // distance 1
  };
  literal_a();
  match_258(286);
  // The literal and first match cover 1 + 258 bytes; a smaller size would wrap around. For 1000,
  // 741 are left: two matches, then 225 literals.
  std::size_t left = size - 259;
  for (; left >= 258; left -= 258) match_258(285);
  for (; left > 0; --left) literal_a();
  out.put_code(0, 7); // the end of the block
  BuiltMember member = stored_member(name, std::string(size, 'a'));
  member.method = 8;
  member.data = out.bytes;
  return member;
}

std::string build_zip(const std::vector<BuiltMember>& members) {
  std::string zip;
  std::string central;
  for (const BuiltMember& member : members) {
    std::string local(30, '\0');
    put32(local, 0, 0x04034b50);
    put16(local, 4, 20);
    put16(local, 8, member.method);
    put16(local, 12, 0x21);
    put32(local, 14, member.crc);
    put32(local, 18, static_cast<std::uint32_t>(member.data.size()));
    put32(local, 22, static_cast<std::uint32_t>(member.size));
    put16(local, 26, static_cast<std::uint32_t>(member.name.size()));
    std::string entry(46, '\0');
    put32(entry, 0, 0x02014b50);
    put16(entry, 4, 20);
    put16(entry, 6, 20);
    // Must come before the local fields are zeroed or set to 0xffffffff below, so that the central
    // entry keeps the real CRC-32 and sizes.
    entry.replace(10, 20, local, 8, 20); // method to name length, as in the local header
    std::string descriptor;
    if (member.descriptor) {
      put16(local, 6, 8);
      put16(entry, 8, 8);
      local.replace(14, 12, 12, '\0');
      const std::size_t width = member.wide_descriptor ? 8 : 4;
      // Signature, CRC-32 and two sizes: 16 bytes, or 24 when wide, whose upper halves stay zero.
      descriptor.assign(8 + 2 * width, '\0');
      put32(descriptor, 0, 0x08074b50);
      put32(descriptor, 4, member.crc);
      put32(descriptor, 8, static_cast<std::uint32_t>(member.data.size()));
      put32(descriptor, 8 + width, static_cast<std::uint32_t>(member.size));
      // Offsets are laid out with the signature present, so dropping it comes last and leaves 12
      // or 20 bytes.
      if (!member.descriptor_signature) descriptor.erase(0, 4);
    }
    std::string local_extra;
    if (member.local_zip64) {
      local_extra.assign(20, '\0');
      put16(local_extra, 0, 1);
      put16(local_extra, 2, 16);
      // ZIP64 puts the uncompressed size first, the reverse of the header's order.
      put32(local_extra, 4, static_cast<std::uint32_t>(member.size));
      put32(local_extra, 12, static_cast<std::uint32_t>(member.data.size()));
      put32(local, 18, 0xffffffff);
      put32(local, 22, 0xffffffff);
      put16(local, 28, static_cast<std::uint32_t>(local_extra.size()));
    }
    // The zip has not yet grown by this member, so its length is the local header's offset.
    put32(entry, 42, static_cast<std::uint32_t>(zip.size()));
    std::string extra;
    if (member.zip64) {
      extra.assign(28, '\0');
      put16(extra, 0, 1);
      put16(extra, 2, 24);
      // The order is fixed by ZIP64; the loop marks the matching entry fields at 24, 20 and 42.
      const std::uint64_t values[] = {member.size, member.data.size(), zip.size()};
      for (int i = 0; i < 3; ++i) {
        put32(extra, 4 + 8 * i, static_cast<std::uint32_t>(values[i]));
        put32(extra, 8 + 8 * i, static_cast<std::uint32_t>(values[i] >> 32));
        put32(entry, i == 0 ? 24 : i == 1 ? 20 : 42, 0xffffffff);
      }
      put16(entry, 30, static_cast<std::uint32_t>(extra.size()));
    }
    put16(entry, 32, static_cast<std::uint32_t>(member.comment.size()));
    zip += local + member.name + local_extra + member.data + descriptor;
    central += entry + member.name + extra + member.comment;
  }
  // More members than the end record counts: a ZIP64 end record and its locator before it.
  std::string zip64_end;
  // 0xffff itself marks a count held in the ZIP64 record, so exactly 65,535 members need one too.
  const bool many = members.size() >= 0xffff;
  if (many) {
    zip64_end.assign(56 + 20, '\0');
    put32(zip64_end, 0, 0x06064b50);
    // The record's size leaves out its signature and this 8-byte field: 56 - 12 = 44.
    put32(zip64_end, 4, 44);
    put16(zip64_end, 12, 45);
    put16(zip64_end, 14, 45);
    put32(zip64_end, 24, static_cast<std::uint32_t>(members.size()));
    put32(zip64_end, 32, static_cast<std::uint32_t>(members.size()));
    put32(zip64_end, 40, static_cast<std::uint32_t>(central.size()));
    put32(zip64_end, 48, static_cast<std::uint32_t>(zip.size()));
    put32(zip64_end, 56, 0x07064b50);
    // The locator points at the ZIP64 record, which starts right after the central directory.
    put32(zip64_end, 64, static_cast<std::uint32_t>(zip.size() + central.size()));
    put32(zip64_end, 72, 1);
  }
  std::string end(22, '\0');
  put32(end, 0, 0x06054b50);
  put16(end, 8, many ? 0xffff : static_cast<std::uint32_t>(members.size()));
  put16(end, 10, many ? 0xffff : static_cast<std::uint32_t>(members.size()));
  put32(end, 12, static_cast<std::uint32_t>(central.size()));
  put32(end, 16, static_cast<std::uint32_t>(zip.size()));
  // With no members this is just the 22-byte end record.
  return zip + central + zip64_end + end;
}

} // namespace ztd_audit::test_archive
