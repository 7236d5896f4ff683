// Reads a zip's end records and central directory, and inflates members: in one call with
// libdeflate when the member and its data fit the handle's limit, streaming through zlib's raw
// inflate otherwise. The one call is taken only when it gives exactly the directory's size and
// CRC-32; any other outcome reads the member again through zlib, whose result and message are
// then the member's, so that a damaged member fails as it does when it streams. It finds the
// end-of-central-directory record past any comment, follows the ZIP64 locator to the ZIP64 end
// record, and reads the ZIP64 extra field of central entries; from a local header it takes the
// signature and the name and extra lengths, and whether a ZIP64 field announces a data descriptor
// of 8-byte sizes. Descriptors are measured to what follows them, not read; other extra fields,
// comments and attributes are skipped.
//
// Members must not share local data: a directory of many entries over one member's data would
// make that data inflate once per entry. Each member's local header, name, extra field, data
// and data descriptor lie before the next member's local header in the file and before the
// central directory. The name and extra lengths and the descriptor are known only from the
// local header, so opening checks the least extent of each, its header and data, and reading
// a member checks its whole extent against what follows it before a byte is inflated: no two
// members that are read can share a byte.
#include "ztd-audit/archive/zip_reader.h"

#include "ztd-audit/archive/zip_format.h"

#include <zlib.h>
#ifdef ZTD_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

namespace ztd_audit {

struct WholeMemberBuffers {
#ifdef ZTD_WITH_LIBDEFLATE
  libdeflate_decompressor* decompressor = nullptr;
#endif
  std::unique_ptr<char[]> data; // the deflate data, when it is read from a file
  std::size_t data_capacity = 0;
  std::unique_ptr<char[]> content;
  std::size_t content_capacity = 0;
};

void WholeMemberBuffersRelease::operator()(WholeMemberBuffers* buffers) const {
#ifdef ZTD_WITH_LIBDEFLATE
  if (buffers != nullptr) libdeflate_free_decompressor(buffers->decompressor);
#endif
  delete buffers;
}

namespace {

using namespace zip_format;

constexpr std::size_t k_max_comment = 0xffff;
constexpr std::uint16_t k_flag_encrypted = 1;
constexpr std::uint16_t k_flag_descriptor = 8;
constexpr std::uint16_t k_method_stored = 0;
constexpr std::uint16_t k_method_deflated = 8;
// A local header offset that no file reaches: kept for offsets that fall before the file's
// start, so that reading the member reports them as out of range.
constexpr std::uint64_t k_unreachable = std::numeric_limits<std::uint64_t>::max();

ArchiveProblem problem(ArchiveError error, const std::string& member, std::string detail) {
  return {error, member, std::move(detail)};
}

bool has_signature(ArchiveFile& handle, std::uint64_t offset, std::uint32_t signature) {
  char bytes[4];
  return read_at(handle, offset, bytes, 4) && get32(bytes) == signature;
}

// The kind of archive that the file's first bytes announce, of those that a mod is often packed
// in by mistake; null for any other start.
const char* other_archive_format(ArchiveFile& handle) {
  struct Signature {
    std::string_view bytes;
    const char* format;
  };
  static const Signature k_signatures[] = {{{"Rar!\x1a\x07", 6}, "a RAR archive"},
                                           {{"7z\xbc\xaf\x27\x1c", 6}, "a 7z archive"},
                                           {{"\x1f\x8b", 2}, "a gzip file"}};
  char start[6] = {};
  const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(handle.size, 6));
  if (!read_at(handle, 0, start, got)) return nullptr;
  for (const Signature& signature : k_signatures)
    if (std::string_view(start, got).substr(0, signature.bytes.size()) == signature.bytes)
      return signature.format;
  return nullptr;
}

std::string hex32(std::uint32_t value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
  return text;
}

// The directory's place and size as the end records give them.
struct DirectoryEnd {
  std::uint64_t record = 0; // where the record that follows the directory starts
  std::uint64_t disk = 0, directory_disk = 0;
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  // The classic record's 16 bits count the entries modulo 65,536: writers without ZIP64 let the
  // count wrap, and unzip reads on to the directory's end.
  bool count_wraps = true;
  bool offset_unknown = false;      // then the directory is taken where it is found, with no shift
  std::uint64_t comment_offset = 0; // the archive's comment, after the classic end record
  std::uint16_t comment_size = 0;
};

// Finds the end-of-central-directory record in the last 64 KiB + 22 bytes. A comment may hold
// the record's signature itself, so the record whose comment ends the file wins; a record
// followed by more bytes than its comment is taken only when none fits exactly.
ArchiveProblem find_end_record(ArchiveFile& handle, std::uint64_t& end_offset,
                               std::string& record) {
  const std::uint64_t tail_size = std::min<std::uint64_t>(handle.size, k_end_size + k_max_comment);
  std::string tail(static_cast<std::size_t>(tail_size), '\0');
  const std::uint64_t tail_start = handle.size - tail_size;
  if (!read_at(handle, tail_start, tail.data(), tail.size())) {
    return problem(ArchiveError::ReadFailed, "", "the end of the file cannot be read");
  }
  std::size_t found = std::string::npos;
  for (std::size_t at = tail.size() >= k_end_size ? tail.size() - k_end_size + 1 : 0; at-- > 0;) {
    if (get32(tail.data() + at) != k_end_signature) continue;
    const std::size_t comment_end = at + k_end_size + get16(tail.data() + at + 20);
    if (comment_end == tail.size()) {
      found = at;
      break;
    }
    if (comment_end < tail.size() && found == std::string::npos) found = at;
  }
  if (found == std::string::npos) {
    if (has_signature(handle, 0, k_local_signature)) {
      return problem(ArchiveError::Truncated, "",
                     "it starts like a zip but has no end-of-central-directory record");
    }
    if (handle.size == 0) return problem(ArchiveError::Empty, "", "");
    if (const char* format = other_archive_format(handle))
      return problem(ArchiveError::OtherArchive, "", format);
    return problem(ArchiveError::NotAZip, "", "no end-of-central-directory record");
  }
  end_offset = tail_start + found;
  record.assign(tail, found, k_end_size);
  return {};
}

// Reads the end records: the classic one and, when its locator precedes it, the ZIP64 one.
ArchiveProblem read_directory_end(ArchiveFile& handle, DirectoryEnd& end) {
  std::uint64_t end_offset = 0;
  std::string record;
  ArchiveProblem found = find_end_record(handle, end_offset, record);
  if (found.error != ArchiveError::None) return found;
  end.record = end_offset;
  end.comment_offset = end_offset + k_end_size;
  end.comment_size = get16(record.data() + 20);
  end.disk = get16(record.data() + 4);
  end.directory_disk = get16(record.data() + 6);
  end.entries = get16(record.data() + 10);
  end.size = get32(record.data() + 12);
  end.offset = get32(record.data() + 16);

  char locator[k_zip64_locator_size];
  if (end_offset < k_zip64_locator_size ||
      !read_at(handle, end_offset - k_zip64_locator_size, locator, sizeof locator) ||
      get32(locator) != k_zip64_locator_signature) {
    // zip writing ZIP64 to a pipe marks the offset as in a ZIP64 record that it never writes.
    end.offset_unknown = end.offset == 0xffffffff;
    return {};
  }
  // The locator's offset is relative to the zip's start: with bytes before the zip, the ZIP64
  // record is found where it usually lies, just before the locator.
  std::uint64_t zip64_offset = get64(locator + 8);
  if (!has_signature(handle, zip64_offset, k_zip64_end_signature)) {
    const std::uint64_t locator_offset = end_offset - k_zip64_locator_size;
    zip64_offset = locator_offset >= k_zip64_end_size ? locator_offset - k_zip64_end_size : 0;
    if (!has_signature(handle, zip64_offset, k_zip64_end_signature)) {
      return problem(ArchiveError::BadDirectory, "", "the ZIP64 end record is missing");
    }
  }
  char zip64[k_zip64_end_size];
  if (!read_at(handle, zip64_offset, zip64, sizeof zip64)) {
    return problem(ArchiveError::BadDirectory, "", "the ZIP64 end record is cut short");
  }
  end.record = zip64_offset;
  end.count_wraps = false;
  end.disk = get32(zip64 + 16);
  end.directory_disk = get32(zip64 + 20);
  end.entries = get64(zip64 + 32);
  end.size = get64(zip64 + 40);
  end.offset = get64(zip64 + 48);
  return {};
}

// Where the directory really starts. The directory ends where the end record starts; when
// that differs from what the end record says, the difference is the bytes before the zip.
ArchiveProblem locate_directory(const DirectoryEnd& end, std::uint64_t& start,
                                std::int64_t& shift) {
  constexpr auto k_max_offset =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (end.size > end.record || end.offset > k_max_offset) {
    return problem(ArchiveError::BadDirectory, "",
                   "a central directory of " + std::to_string(end.size) + " bytes at offset " +
                       std::to_string(end.offset) + " does not fit before its end record");
  }
  start = end.record - end.size;
  shift = end.offset_unknown
              ? 0
              : static_cast<std::int64_t>(start) - static_cast<std::int64_t>(end.offset);
  return {};
}

// The data of field `id` in an extra block and its size, or nullptr when the block lacks it.
const char* find_extra_field(const char* extra, std::size_t extra_size, std::uint16_t id,
                             std::size_t& size) {
  std::size_t at = 0;
  while (at + 4 <= extra_size) {
    size = get16(extra + at + 2);
    if (at + 4 + size > extra_size) break;
    if (get16(extra + at) == id) return extra + at + 4;
    at += 4 + size;
  }
  return nullptr;
}

// Fills the fields that a central entry marks as 0xffffffff from its ZIP64 extra field.
ArchiveProblem apply_zip64_extra(const char* extra, std::size_t extra_size, Member& member,
                                 bool want_uncompressed, bool want_compressed, bool want_offset) {
  std::size_t left = 0;
  const char* field = find_extra_field(extra, extra_size, k_zip64_extra_id, left);
  if (field == nullptr) {
    return problem(ArchiveError::BadDirectory, member.name,
                   "a size or offset of 0xffffffff without a ZIP64 extra field");
  }
  std::uint64_t* wanted[3] = {want_uncompressed ? &member.uncompressed_size : nullptr,
                              want_compressed ? &member.compressed_size : nullptr,
                              want_offset ? &member.local_header_offset : nullptr};
  for (std::uint64_t* value : wanted) {
    if (value == nullptr) continue;
    if (left < 8) {
      return problem(ArchiveError::BadDirectory, member.name,
                     "its ZIP64 extra field lacks a size or offset");
    }
    *value = get64(field);
    field += 8;
    left -= 8;
  }
  return {};
}

// A directory offset moved by the bytes before the zip, or k_unreachable if that leaves the
// range of offsets.
std::uint64_t shifted(std::uint64_t offset, std::int64_t shift) {
  if (shift >= 0) {
    const auto forward = static_cast<std::uint64_t>(shift);
    return offset < k_unreachable - forward ? offset + forward : k_unreachable;
  }
  const std::uint64_t back = static_cast<std::uint64_t>(-(shift + 1)) + 1;
  return offset >= back ? offset - back : k_unreachable;
}

// Orders the members that fit in the file by their local header's offset and refuses two whose
// least extents overlap, or one whose least extent runs into the central directory; records
// each member's follower in the file. A member that does not fit is refused when it is read.
ArchiveProblem find_overlaps(Archive& archive, std::uint64_t file_size) {
  const std::vector<Member>& members = archive.members;
  const std::size_t count = members.size();
  archive.next_in_file.assign(count, SIZE_MAX);
  // Where the member's local header and data end, without the name and extra field.
  const auto least_end = [&members](std::size_t index) {
    const Member& member = members[index];
    return member.local_header_offset + k_local_header_size + member.compressed_size;
  };
  std::vector<std::size_t> order;
  order.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t offset = members[i].local_header_offset;
    if (offset <= file_size && file_size - offset >= k_local_header_size &&
        members[i].compressed_size <= file_size - offset - k_local_header_size)
      order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&members](std::size_t a, std::size_t b) {
    const std::uint64_t at_a = members[a].local_header_offset;
    const std::uint64_t at_b = members[b].local_header_offset;
    return at_a != at_b ? at_a < at_b : a < b;
  });
  const auto overlap = [](const Member& member, const std::string& what, std::uint64_t at) {
    return problem(ArchiveError::Overlapping, member.name,
                   "its local header at offset " + std::to_string(member.local_header_offset) +
                       " and its " + std::to_string(member.compressed_size) +
                       " bytes of data reach past " + what + " at offset " + std::to_string(at));
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Member& member = members[order[k]];
    if (k + 1 == order.size()) {
      archive.next_in_file[order[k]] = count;
      if (least_end(order[k]) > archive.directory_offset)
        return overlap(member, "the start of the central directory", archive.directory_offset);
      break;
    }
    const Member& next = members[order[k + 1]];
    archive.next_in_file[order[k]] = order[k + 1];
    if (next.local_header_offset == member.local_header_offset) {
      return problem(ArchiveError::Overlapping, member.name,
                     "it shares its local header at offset " +
                         std::to_string(member.local_header_offset) + " with " + next.name);
    }
    if (least_end(order[k]) > next.local_header_offset)
      return overlap(member, "the local header of " + next.name, next.local_header_offset);
  }
  return {};
}

ArchiveProblem read_central_directory(ArchiveFile& handle, Archive& archive) {
  DirectoryEnd end;
  ArchiveProblem problem_found = read_directory_end(handle, end);
  if (problem_found.error != ArchiveError::None) return problem_found;
  if (end.disk != 0 || end.directory_disk != 0) {
    return problem(ArchiveError::BadDirectory, "",
                   "the archive is split across several files (this is part " +
                       std::to_string(end.disk + 1) + ")");
  }
  std::uint64_t position = 0;
  problem_found = locate_directory(end, position, archive.shift);
  if (problem_found.error != ArchiveError::None) return problem_found;
  archive.directory_offset = position;
  archive.directory_size = end.size;
  archive.comment_offset = end.comment_offset;
  archive.comment_size = end.comment_size;
  const std::uint64_t directory_end = position + end.size;
  const auto miscounted = [&]() {
    if (end.entries == 0) {
      return problem(ArchiveError::BadDirectory, "",
                     "the end record counts no entries in a central directory of " +
                         std::to_string(end.size) + " bytes");
    }
    return problem(ArchiveError::BadDirectory, "",
                   "the end record counts " + std::to_string(end.entries) +
                       (end.entries == 1 ? " entry" : " entries") +
                       ", the central directory holds " + std::to_string(archive.members.size()));
  };
  if (end.entries > end.size / k_central_entry_size) {
    return problem(ArchiveError::BadDirectory, "",
                   std::to_string(end.entries) + " entries do not fit in a central directory of " +
                       std::to_string(end.size) + " bytes");
  }
  archive.members.clear();
  archive.members.reserve(static_cast<std::size_t>(end.entries));
  char fixed[k_central_entry_size];
  std::string variable;
  for (std::uint64_t index = 0;; ++index) {
    // Past the entries counted, a classic count may have wrapped: the entries that follow up to
    // the directory's end are read on.
    if (index >= end.entries &&
        (!end.count_wraps || directory_end - position < k_central_entry_size ||
         !has_signature(handle, position, k_central_signature)))
      break;
    const auto bad_entry = [index](const char* what,
                                   ArchiveError error = ArchiveError::BadDirectory) {
      return problem(error, "",
                     "entry " + std::to_string(index + 1) + " of the central directory " + what);
    };
    if (directory_end - position < k_central_entry_size) return bad_entry("runs past its end");
    if (!read_at(handle, position, fixed, sizeof fixed)) {
      return bad_entry("cannot be read", ArchiveError::ReadFailed);
    }
    if (get32(fixed) != k_central_signature) return bad_entry("has no signature");
    const std::size_t name_size = get16(fixed + 28);
    const std::size_t extra_size = get16(fixed + 30);
    const std::size_t comment_size = get16(fixed + 32);
    const std::uint64_t entry_size = k_central_entry_size + name_size + extra_size + comment_size;
    variable.resize(name_size + extra_size);
    if (directory_end - position < entry_size) return bad_entry("runs past its end");
    if (!read_at(handle, position + k_central_entry_size, variable.data(), variable.size())) {
      return bad_entry("cannot be read", ArchiveError::ReadFailed);
    }
    Member& member = archive.members.emplace_back();
    member.central_offset = position;
    member.name.assign(variable, 0, name_size);
    member.version_made_by = get16(fixed + 4);
    member.flags = get16(fixed + 8);
    member.method = get16(fixed + 10);
    member.dos_time = get16(fixed + 12);
    member.dos_date = get16(fixed + 14);
    member.crc32 = get32(fixed + 16);
    member.compressed_size = get32(fixed + 20);
    member.uncompressed_size = get32(fixed + 24);
    member.external_attributes = get32(fixed + 38);
    member.local_header_offset = get32(fixed + 42);
    const bool want_uncompressed = member.uncompressed_size == 0xffffffff;
    const bool want_compressed = member.compressed_size == 0xffffffff;
    const bool want_offset = member.local_header_offset == 0xffffffff;
    if (want_uncompressed || want_compressed || want_offset) {
      problem_found = apply_zip64_extra(variable.data() + name_size, extra_size, member,
                                        want_uncompressed, want_compressed, want_offset);
      if (problem_found.error != ArchiveError::None) return problem_found;
    }
    member.local_header_offset = shifted(member.local_header_offset, archive.shift);
    position += entry_size;
  }
  // As unzip, the entries must be as many as the count says, or as many modulo 65,536.
  const std::uint64_t held = archive.members.size();
  if ((end.count_wraps ? held % 0x10000 : held) != end.entries) return miscounted();
  return find_overlaps(archive, handle.size);
}

ArchiveProblem open_zip(ArchiveFile& handle, Archive& archive) {
  try {
    return read_central_directory(handle, archive);
  } catch (const std::bad_alloc&) {
    archive.members.clear();
    return problem(ArchiveError::OutOfMemory, "", "while reading the central directory");
  }
}

// Ends a started inflate stream however its read ends, memory that runs out in a sink included.
struct InflateEnd {
  z_stream* stream;
  ~InflateEnd() { inflateEnd(stream); }
};

// Inflates `member`'s data at `offset` through zlib in chunks, never past the directory's
// uncompressed size.
ArchiveProblem stream_member(ArchiveFile& handle, const Member& member, std::uint64_t offset,
                             ChunkSink& sink, std::uint32_t& crc, std::uint32_t* data_crc) {
  z_stream stream{};
  const int started = inflateInit2(&stream, -MAX_WBITS);
  if (started == Z_MEM_ERROR) return problem(ArchiveError::OutOfMemory, member.name, "inflate");
  if (started != Z_OK) return problem(ArchiveError::BadData, member.name, "inflate cannot start");
  const InflateEnd end{&stream};
  char* input = handle.buffer.get();
  char* output = input + k_chunk_size;
  std::uint64_t input_left = member.compressed_size;
  std::uint64_t output_left = member.uncompressed_size;
  ArchiveProblem result;
  crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  if (data_crc != nullptr) *data_crc = 0;
  for (;;) {
    if (stream.avail_in == 0 && input_left > 0) {
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(input_left, k_chunk_size));
      if (!read_at(handle, offset, input, size)) {
        result = problem(ArchiveError::ReadFailed, member.name, "its data cannot be read");
        break;
      }
      offset += size;
      input_left -= size;
      if (data_crc != nullptr) *data_crc = update_crc32(*data_crc, input, size);
      stream.next_in = reinterpret_cast<Bytef*>(input);
      stream.avail_in = static_cast<uInt>(size);
    }
    // Once the directory's size is reached, one byte of room tells a stream that only has its
    // end left from one that holds more content; that byte never reaches the sink.
    const bool size_reached = output_left == 0;
    const std::size_t room =
        size_reached ? 1
                     : static_cast<std::size_t>(std::min<std::uint64_t>(output_left, k_chunk_size));
    const uInt input_before = stream.avail_in;
    stream.next_out = reinterpret_cast<Bytef*>(output);
    stream.avail_out = static_cast<uInt>(room);
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = room - stream.avail_out;
    if (size_reached && produced > 0) {
      result = problem(ArchiveError::SizeMismatch, member.name,
                       "it inflates to more than the directory's " +
                           std::to_string(member.uncompressed_size) + " bytes");
      break;
    }
    if (produced > 0) {
      crc = static_cast<std::uint32_t>(
          crc32(crc, reinterpret_cast<const Bytef*>(output), static_cast<uInt>(produced)));
      output_left -= produced;
      if (!sink.take(output, produced)) {
        result = problem(ArchiveError::SinkStopped, member.name, "");
        break;
      }
    }
    if (status == Z_STREAM_END) {
      if (output_left != 0) {
        result =
            problem(ArchiveError::SizeMismatch, member.name,
                    "it inflates to " + std::to_string(member.uncompressed_size - output_left) +
                        " bytes, the directory says " + std::to_string(member.uncompressed_size));
      }
      break;
    }
    if (status == Z_MEM_ERROR) {
      result = problem(ArchiveError::OutOfMemory, member.name, "inflate");
      break;
    }
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT) {
      result = problem(ArchiveError::BadData, member.name,
                       stream.msg != nullptr ? stream.msg : "a preset dictionary is asked for");
      break;
    }
    // Input used up is not yet the end: inflate may still hold output that a full buffer kept
    // back. It always has room and is given more input whenever it has used all it had, so
    // when it can make no progress, the data ends before the stream does.
    const bool progressed = produced > 0 || stream.avail_in != input_before;
    if (status == Z_BUF_ERROR || !progressed) {
      result = problem(ArchiveError::Truncated, member.name,
                       "its " + std::to_string(member.compressed_size) +
                           " bytes of deflate data end before the stream does");
      break;
    }
  }
  return result;
}

#ifdef ZTD_WITH_LIBDEFLATE
// Makes `buffer` hold at least `size` bytes, and at least one; false when memory ran out. The
// old buffer goes first, so that a handle never holds two of one kind.
bool reserve(std::unique_ptr<char[]>& buffer, std::size_t& capacity, std::size_t size) {
  if (buffer && size <= capacity) return true;
  buffer.reset();
  capacity = 0;
  buffer.reset(new (std::nothrow) char[std::max<std::size_t>(size, 1)]);
  if (!buffer) return false;
  capacity = std::max<std::size_t>(size, 1);
  return true;
}
#endif

// Inflates `member`'s data at `offset` in one call into the handle's buffers, when it and its
// content fit the handle's limit: true, with `content` pointing at the member's content, when
// it inflates to exactly the directory's size with the directory's CRC-32. False leaves the
// member to the streaming inflate: one too large, memory that runs out, a read that fails, a
// stream that is damaged or ends early or late, a CRC-32 that differs.
bool inflate_whole(ArchiveFile& handle, const Member& member, std::uint64_t offset,
                   const char*& content, std::uint32_t* data_crc) {
#ifdef ZTD_WITH_LIBDEFLATE
  if (member.uncompressed_size > handle.whole_member_limit ||
      member.compressed_size > handle.whole_member_limit)
    return false;
  if (!handle.whole) {
    handle.whole.reset(new (std::nothrow) WholeMemberBuffers);
    if (!handle.whole) return false;
  }
  WholeMemberBuffers& whole = *handle.whole;
  if (whole.decompressor == nullptr) whole.decompressor = libdeflate_alloc_decompressor();
  if (whole.decompressor == nullptr) return false;
  const auto data_size = static_cast<std::size_t>(member.compressed_size);
  const auto content_size = static_cast<std::size_t>(member.uncompressed_size);
  // The member's data lies in the file, as read_zip_member has checked.
  const char* data = handle.bytes.data() + offset;
  if (handle.file != nullptr) {
    if (!reserve(whole.data, whole.data_capacity, data_size) ||
        !read_at(handle, offset, whole.data.get(), data_size))
      return false;
    data = whole.data.get();
  }
  if (!reserve(whole.content, whole.content_capacity, content_size)) return false;
  // With no room for the actual size, only a stream of exactly content_size bytes succeeds.
  if (libdeflate_deflate_decompress(whole.decompressor, data, data_size, whole.content.get(),
                                    content_size, nullptr) != LIBDEFLATE_SUCCESS ||
      libdeflate_crc32(0, whole.content.get(), content_size) != member.crc32)
    return false;
  content = whole.content.get();
  if (data_crc != nullptr) *data_crc = update_crc32(0, data, data_size);
  return true;
#else
  (void)handle;
  (void)member;
  (void)offset;
  (void)content;
  (void)data_crc;
  return false;
#endif
}

// Hands `size` bytes of `content` to `sink` in chunks of k_chunk_size, as a stream would.
ArchiveProblem hand_over(const char* content, std::uint64_t size, const std::string& name,
                         ChunkSink& sink) {
  while (size > 0) {
    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size, k_chunk_size));
    if (!sink.take(content, part)) return problem(ArchiveError::SinkStopped, name, "");
    content += part;
    size -= part;
  }
  return {};
}

// The one way a deflated member is read: whole when it fits, streaming otherwise; `crc` is its
// content's CRC-32.
ArchiveProblem inflate_member(ArchiveFile& handle, const Member& member, std::uint64_t offset,
                              ChunkSink& sink, std::uint32_t& crc, std::uint32_t* data_crc) {
  const char* content = nullptr;
  if (!inflate_whole(handle, member, offset, content, data_crc))
    return stream_member(handle, member, offset, sink, crc, data_crc);
  crc = member.crc32;
  return hand_over(content, member.uncompressed_size, member.name, sink);
}

// Where what follows member `index` in the file starts: the local header of `follower`, or the
// central directory when `follower` is members.size().
std::uint64_t following_start(const Archive& archive, std::size_t index, std::size_t& follower) {
  follower = index < archive.next_in_file.size() ? archive.next_in_file[index] : SIZE_MAX;
  if (follower < archive.members.size()) return archive.members[follower].local_header_offset;
  follower = archive.members.size();
  return archive.directory_offset;
}

// The size of the data descriptor that follows the data of member `index` (with flag bit 3),
// ending at `data_end`: an optional signature, the CRC-32 and both sizes, of 4 bytes each or of 8
// as ZIP64 writes them. Writers do not agree on whether a local ZIP64 field means sizes of 8
// bytes, so the descriptor is measured to what follows it: the size that ends where the next
// member's local header or the central directory starts; else the one that a local header's or
// central entry's signature follows; else the one that the local extra field at `extra_offset`
// announces (8 bytes with a ZIP64 field).
ArchiveProblem measure_descriptor(const Archive& archive, ArchiveFile& handle, std::size_t index,
                                  std::uint64_t extra_offset, std::size_t extra_size,
                                  std::uint64_t data_end, std::uint64_t& size) {
  char* extra = handle.buffer.get(); // k_chunk_size bytes, more than an extra field can hold
  if (!read_at(handle, extra_offset, extra, extra_size)) {
    return problem(ArchiveError::ReadFailed, archive.members[index].name,
                   "its local extra field cannot be read");
  }
  std::size_t zip64_size = 0;
  const bool zip64 = find_extra_field(extra, extra_size, k_zip64_extra_id, zip64_size) != nullptr;
  const std::uint64_t signature = has_signature(handle, data_end, k_descriptor_signature) ? 4 : 0;
  const std::uint64_t sizes[] = {signature + (zip64 ? 20 : 12), signature + (zip64 ? 12 : 20)};
  std::size_t follower = 0;
  const std::uint64_t next = following_start(archive, index, follower);
  for (const std::uint64_t candidate : sizes) {
    if (data_end + candidate == next) {
      size = candidate;
      return {};
    }
  }
  for (const std::uint64_t candidate : sizes) {
    if (has_signature(handle, data_end + candidate, k_local_signature) ||
        has_signature(handle, data_end + candidate, k_central_signature)) {
      size = candidate;
      return {};
    }
  }
  size = sizes[0];
  return {};
}

// Refuses a member whose whole local extent, up to `end`, runs past the start of what follows
// it in the file.
ArchiveProblem check_extent(const Archive& archive, std::size_t index, std::uint64_t end,
                            bool with_descriptor) {
  std::size_t follower = 0;
  const std::uint64_t limit = following_start(archive, index, follower);
  const bool member_follows = follower < archive.members.size();
  if (end <= limit) return {};
  return problem(
      ArchiveError::Overlapping, archive.members[index].name,
      std::string(with_descriptor ? "its data and data descriptor end" : "its data ends") +
          " at offset " + std::to_string(end) + ", past " +
          (member_follows ? "the local header of " + archive.members[follower].name
                          : std::string("the start of the central directory")) +
          " at offset " + std::to_string(limit));
}

} // namespace

bool inflates_members_whole() {
#ifdef ZTD_WITH_LIBDEFLATE
  return true;
#else
  return false;
#endif
}

ArchiveProblem open_archive_file(const std::string& path, Archive& archive) {
  archive = Archive{};
  archive.kind = ArchiveKind::ZipFile;
  archive.path = path;
  ArchiveFile handle;
  ArchiveProblem opened = open_file_handle(path, handle);
  if (opened.error != ArchiveError::None) return opened;
  archive.size = handle.size;
  return open_zip(handle, archive);
}

ArchiveProblem open_archive_bytes(std::string_view bytes, Archive& archive) {
  archive = Archive{};
  archive.kind = ArchiveKind::ZipBytes;
  archive.bytes = bytes;
  archive.size = bytes.size();
  ArchiveFile handle;
  handle.bytes = bytes;
  handle.size = bytes.size();
  return open_zip(handle, archive);
}

ArchiveProblem open_archive_source(ArchiveFile& handle, Archive& archive) {
  archive = Archive{};
  archive.kind = ArchiveKind::ZipBytes;
  archive.size = handle.size;
  if (!ensure_chunk_buffers(handle)) return problem(ArchiveError::OutOfMemory, "", "chunk buffers");
  return open_zip(handle, archive);
}

ArchiveProblem member_extent(const Archive& archive, ArchiveFile& handle, std::size_t index,
                             MemberExtent& extent) {
  const Member& member = archive.members[index];
  const std::uint64_t offset = member.local_header_offset;
  char header[k_local_header_size];
  if (offset > handle.size || handle.size - offset < k_local_header_size) {
    return problem(ArchiveError::OutOfRange, member.name,
                   "its local header offset is past the end of the " + std::to_string(handle.size) +
                       "-byte file");
  }
  if (!read_at(handle, offset, header, sizeof header)) {
    return problem(ArchiveError::ReadFailed, member.name, "its local header cannot be read");
  }
  if (get32(header) != k_local_signature) {
    return problem(ArchiveError::BadLocalHeader, member.name,
                   "no local header signature at offset " + std::to_string(offset));
  }
  const std::uint64_t extra_offset = offset + k_local_header_size + get16(header + 26);
  const std::size_t extra_size = get16(header + 28);
  const std::uint64_t data = extra_offset + extra_size;
  if (data > handle.size || handle.size - data < member.compressed_size) {
    return problem(ArchiveError::OutOfRange, member.name,
                   "its " + std::to_string(member.compressed_size) + " bytes of data at offset " +
                       std::to_string(data) + " run past the end of the " +
                       std::to_string(handle.size) + "-byte file");
  }
  const std::uint64_t data_end = data + member.compressed_size;
  std::uint64_t descriptor = 0;
  const bool with_descriptor = (member.flags & k_flag_descriptor) != 0;
  if (with_descriptor) {
    ArchiveProblem measured =
        measure_descriptor(archive, handle, index, extra_offset, extra_size, data_end, descriptor);
    if (measured.error != ArchiveError::None) return measured;
  }
  extent = {offset, data, data_end + descriptor};
  return check_extent(archive, index, extent.end, with_descriptor);
}

std::uint32_t update_crc32(std::uint32_t crc, const char* data, std::size_t size) {
#ifdef ZTD_WITH_LIBDEFLATE
  return libdeflate_crc32(crc, data, size);
#else
  while (size > 0) {
    const auto part = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(data), part));
    data += part;
    size -= part;
  }
  return crc;
#endif
}

ArchiveProblem read_zip_member(const Archive& archive, ArchiveFile& handle, std::size_t index,
                               ChunkSink& sink, std::uint32_t* data_crc, MemberExtent* found) {
  const Member& member = archive.members[index];
  if ((member.flags & k_flag_encrypted) != 0) {
    return problem(ArchiveError::Encrypted, member.name, "");
  }
  if (member.method != k_method_stored && member.method != k_method_deflated) {
    return problem(ArchiveError::UnsupportedMethod, member.name,
                   "method " + std::to_string(member.method));
  }
  MemberExtent extent;
  ArchiveProblem located = member_extent(archive, handle, index, extent);
  if (located.error != ArchiveError::None) return located;
  if (found != nullptr) *found = extent;
  const std::uint64_t data = extent.data;
  std::uint32_t crc = 0;
  ArchiveProblem result;
  if (member.method == k_method_stored) {
    if (member.compressed_size != member.uncompressed_size) {
      return problem(ArchiveError::SizeMismatch, member.name,
                     "stored with " + std::to_string(member.compressed_size) +
                         " bytes of data for " + std::to_string(member.uncompressed_size) +
                         " bytes of content");
    }
    result = stream_bytes(handle, data, member.compressed_size, member.name, sink, crc);
    if (data_crc != nullptr) *data_crc = crc;
  } else {
    result = inflate_member(handle, member, data, sink, crc, data_crc);
  }
  if (result.error != ArchiveError::None) return result;
  if (crc != member.crc32) {
    return problem(ArchiveError::CrcMismatch, member.name,
                   "the directory says " + hex32(member.crc32) + ", the content has " + hex32(crc));
  }
  return {};
}

} // namespace ztd_audit
