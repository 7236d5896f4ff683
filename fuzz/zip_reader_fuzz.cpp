// libFuzzer harness for the zip reader. An input is either the archive itself, or "ZTDB", a
// layout and a payload, from which the harness builds an archive of up to four members that
// all hold the payload: as a raw deflate stream, or stored. The layout gives each member's
// place (a gap after the one before it, which may be negative, so that members overlap), the
// slack of its directory sizes, a data descriptor and a local extra field, and the limit of
// the members inflated in one call: one byte under, at or over the payload's content size. The
// reader reads the directory, then every member twice, in one call where it fits the limit
// (1 MiB for an input that is an archive) and streaming, into sinks that only take a digest,
// and stops once 16 MiB have come out in all, so that a small input that inflates hugely
// cannot make a run long.
//
// Three properties are checked, and a breach aborts the run. No two members that passed the
// reader's overlap check share a byte of the file, nor runs one into the central directory.
// A built archive whose members lie apart with exact sizes, around a stream that zlib inflates
// whole, reads without a fault. And both ways of reading a member give the same outcome and
// content, but for a stream that only the one call reads (zlib refuses a few codes that
// libdeflate takes), whose content must then have the directory's size and CRC-32.
#include "ztd-audit/archive/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ztd_audit;

constexpr std::uint64_t k_output_cap = 16u << 20;
constexpr std::string_view k_built_tag = "ZTDB";
constexpr std::size_t k_most_members = 4;
constexpr std::size_t k_layout_size = 6; // per member
// A built member's content stays below a quarter of the cap, so that all four are read whole.
constexpr std::uint64_t k_most_content = k_output_cap / k_most_members - 1;
// The limit of the members inflated in one call, for an input that is an archive.
constexpr std::uint64_t k_raw_whole_limit = 1 << 20;

// The bytes that came out in all, and a digest of one member's content; stops the read at the
// cap.
struct Digest final : ChunkSink {
  explicit Digest(std::uint64_t total) : total(total) {}
  std::uint64_t total = 0;
  std::uint32_t crc = 0;
  bool take(const char* data, std::size_t size) override {
    total += size;
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
    return total < k_output_cap;
  }
};

std::uint16_t get16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void put16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xff);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, value & 0xffff);
  put16(bytes, at + 2, value >> 16);
}

// Whether a read ended before any of the member's data was taken: a refusal of its place,
// its header or its kind. Any other outcome means its data was read, in part at least.
bool refused_before_data(ArchiveError error) {
  return error == ArchiveError::Overlapping || error == ArchiveError::OutOfRange ||
         error == ArchiveError::BadLocalHeader || error == ArchiveError::Encrypted ||
         error == ArchiveError::UnsupportedMethod || error == ArchiveError::ReadFailed;
}

// Aborts when two members whose data was read share a byte, or one ends past the central
// directory's start. A member's extent is measured from the bytes: its local header, name,
// extra field and data, and 12 bytes of descriptor (the least one) under flag bit 3.
void check_read_members_apart(std::string_view bytes, const Archive& archive,
                              const std::vector<ArchiveError>& outcomes) {
  struct Extent {
    std::uint64_t start, end;
  };
  std::vector<Extent> extents;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (refused_before_data(outcomes[i])) continue;
    const Member& member = archive.members[i];
    const std::uint64_t start = member.local_header_offset;
    const std::uint64_t end = start + 30 + get16(bytes, start + 26) + get16(bytes, start + 28) +
                              member.compressed_size + ((member.flags & 8) != 0 ? 12 : 0);
    if (end > archive.directory_offset) std::abort();
    extents.push_back({start, end});
  }
  std::sort(extents.begin(), extents.end(),
            [](const Extent& a, const Extent& b) { return a.start < b.start; });
  for (std::size_t k = 1; k < extents.size(); ++k)
    if (extents[k].start < extents[k - 1].end) std::abort();
}

// What zlib makes of a raw deflate stream at the start of `payload`.
struct Inflated {
  bool whole = false; // the stream ends, within k_most_content bytes of content
  std::size_t stream_size = 0;
  std::uint64_t content_size = 0;
  std::uint32_t crc = 0;
};

Inflated inflate_payload(std::string_view payload) {
  Inflated result;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return result;
  static unsigned char output[1 << 16];
  uLong crc = crc32(0, Z_NULL, 0);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
  stream.avail_in = static_cast<uInt>(payload.size());
  int status = Z_OK;
  while (status == Z_OK && result.content_size <= k_most_content) {
    stream.next_out = output;
    stream.avail_out = sizeof output;
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = sizeof output - stream.avail_out;
    crc = crc32(crc, output, static_cast<uInt>(made));
    result.content_size += made;
  }
  result.whole = status == Z_STREAM_END && result.content_size <= k_most_content;
  result.stream_size = payload.size() - stream.avail_in;
  result.crc = static_cast<std::uint32_t>(crc);
  inflateEnd(&stream);
  return result;
}

// One member of a built archive, as its layout bytes give it.
struct Layout {
  int gap;           // bytes from the end of the member before (its descriptor included)
  int size_slack;    // added to the directory's compressed size
  int content_slack; // added to the directory's uncompressed size
  bool stored;
  bool descriptor;
  std::size_t extra_size; // a local extra field of zeros
};

// The archive that `input` lays out, whether it is a clean one (members apart, with exact
// sizes and CRC-32s of a content that zlib inflated whole), and the limit of the members
// inflated in one call.
std::string build_archive(std::string_view input, bool& clean, std::uint64_t& whole_limit) {
  const std::size_t count = 1 + static_cast<unsigned char>(input[0]) % k_most_members;
  std::vector<Layout> layouts;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view at = input.substr(1 + i * k_layout_size, k_layout_size);
    const auto byte = [&at](std::size_t k) { return static_cast<unsigned char>(at[k]); };
    layouts.push_back({static_cast<std::int16_t>(byte(0) | byte(1) << 8),
                       static_cast<std::int8_t>(byte(2)), static_cast<std::int8_t>(byte(3)),
                       (byte(4) & 1) != 0, (byte(4) & 2) != 0, byte(5)});
  }
  const std::string_view payload = input.substr(1 + k_most_members * k_layout_size);
  const Inflated inflated = inflate_payload(payload);
  const std::uint32_t stored_crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size())));
  clean = true;
  // A byte more than the stream's content, as much, or a byte less: a member of that content
  // is just under the limit, at it, or just over it.
  const unsigned below = static_cast<unsigned char>(input[0]) / k_most_members % 3;
  whole_limit =
      inflated.content_size + 1 - std::min<std::uint64_t>(below, inflated.content_size + 1);
  std::string zip, directory;
  std::uint64_t previous_end = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Layout& layout = layouts[i];
    const std::string_view data = layout.stored ? payload : payload.substr(0, inflated.stream_size);
    const std::uint64_t content_size = layout.stored ? payload.size() : inflated.content_size;
    const std::uint32_t crc = layout.stored ? stored_crc : inflated.crc;
    const std::uint64_t compressed = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, static_cast<std::int64_t>(data.size()) + layout.size_slack));
    const std::uint64_t size = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, static_cast<std::int64_t>(content_size) + layout.content_slack));
    clean = clean && layout.gap >= 0 && layout.size_slack == 0 && layout.content_slack == 0 &&
            (layout.stored ? payload.size() <= k_most_content : inflated.whole);
    const std::uint64_t offset = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, static_cast<std::int64_t>(previous_end) + layout.gap));
    std::string local(30, '\0');
    put32(local, 0, 0x04034b50);
    put16(local, 4, 20);
    put16(local, 6, layout.descriptor ? 8 : 0);
    put16(local, 8, layout.stored ? 0 : 8);
    put32(local, 14, crc);
    put32(local, 18, static_cast<std::uint32_t>(compressed));
    put32(local, 22, static_cast<std::uint32_t>(size));
    put16(local, 26, 1);
    put16(local, 28, static_cast<std::uint32_t>(layout.extra_size));
    local += static_cast<char>('a' + i);
    local.append(layout.extra_size, '\0');
    local += data;
    if (layout.descriptor) {
      std::string descriptor(16, '\0');
      put32(descriptor, 0, 0x08074b50);
      descriptor.replace(4, 12, local, 14, 12);
      local += descriptor;
    }
    if (zip.size() < offset + local.size()) zip.resize(offset + local.size());
    zip.replace(offset, local.size(), local);
    previous_end = offset + local.size();
    std::string entry(46, '\0');
    put32(entry, 0, 0x02014b50);
    put16(entry, 4, 20);
    entry.replace(6, 24, local, 4, 24); // version needed to name length, as in the local header
    put32(entry, 42, static_cast<std::uint32_t>(offset));
    directory += entry;
    directory += static_cast<char>('a' + i);
  }
  std::string end(22, '\0');
  put32(end, 0, 0x06054b50);
  put16(end, 8, static_cast<std::uint32_t>(count));
  put16(end, 10, static_cast<std::uint32_t>(count));
  put32(end, 12, static_cast<std::uint32_t>(directory.size()));
  put32(end, 16, static_cast<std::uint32_t>(zip.size()));
  return zip + directory + end;
}

// Aborts when the two reads of `member` differ, but for a stream that only the one call reads,
// which must then give the directory's size and CRC-32. Both digests started at `start`.
void check_both_ways_alike(const Member& member, std::uint64_t start, const ArchiveProblem& whole,
                           const Digest& whole_digest, const ArchiveProblem& streamed,
                           const Digest& streamed_digest) {
  if (whole.error != streamed.error) {
    if (streamed.error != ArchiveError::BadData) std::abort();
    if (whole.error == ArchiveError::SinkStopped) return;
    if (whole.error != ArchiveError::None ||
        whole_digest.total - start != member.uncompressed_size || whole_digest.crc != member.crc32)
      std::abort();
    return;
  }
  if (describe(whole) != describe(streamed)) std::abort();
  // A stopped read stops where its chunks reach the cap, and the chunks differ.
  if (whole.error != ArchiveError::SinkStopped &&
      (whole_digest.total != streamed_digest.total || whole_digest.crc != streamed_digest.crc))
    std::abort();
}

void read_and_check(std::string_view bytes, bool clean, std::uint64_t whole_limit) {
  Archive archive;
  const ArchiveProblem opened = open_archive_bytes(bytes, archive);
  if (opened.error != ArchiveError::None) {
    if (clean) std::abort();
    return;
  }
  ArchiveFile whole, streaming;
  if (open_archive_handle(archive, whole).error != ArchiveError::None ||
      open_archive_handle(archive, streaming).error != ArchiveError::None)
    return;
  whole.whole_member_limit = whole_limit;
  streaming.whole_member_limit = 0;
  std::uint64_t total = 0;
  std::vector<ArchiveError> outcomes;
  for (std::size_t i = 0; i < archive.members.size() && total < k_output_cap; ++i) {
    Digest whole_digest(total), streamed_digest(total);
    const ArchiveProblem problem = read_member(archive, whole, i, whole_digest);
    const ArchiveProblem streamed = read_member(archive, streaming, i, streamed_digest);
    if (clean && problem.error != ArchiveError::None) std::abort();
    check_both_ways_alike(archive.members[i], total, problem, whole_digest, streamed,
                          streamed_digest);
    outcomes.push_back(problem.error);
    total = whole_digest.total;
  }
  check_read_members_apart(bytes, archive, outcomes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.substr(0, k_built_tag.size()) != k_built_tag) {
    read_and_check(input, false, k_raw_whole_limit);
    return 0;
  }
  const std::string_view layout = input.substr(k_built_tag.size());
  if (layout.size() < 1 + k_most_members * k_layout_size) return 0;
  bool clean = false;
  std::uint64_t whole_limit = 0;
  const std::string zip = build_archive(layout, clean, whole_limit);
  read_and_check(zip, clean, whole_limit);
  return 0;
}
