#include "ztd-audit/archive/cleaned_copy.h"

#include "common/atomic_file.h"
#include "ztd-audit/archive/zip_format.h"
#include "ztd-audit/archive/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace ztd_audit {
namespace {

using namespace zip_format;

constexpr std::uint16_t k_made_by_unix_zip30 = 0x031e;
constexpr int k_zip_level = 6; // zip's own default
constexpr std::size_t k_window_size = 1 << 20;

// A kept member in the copy: where it starts and how long it is (in the archive, then in the
// copy); for a member that the copy names anew, its local header as the copy writes it, in
// place of the archive's `replaced` bytes of it.
struct Copied {
  std::size_t member;
  std::uint64_t offset;
  std::uint64_t length;
  std::string header;
  std::uint64_t replaced = 0;
  std::uint64_t data = 0; // where its data starts in the archive
};

// The name that the copy gives member `index`: the one that `names` gives, or its own.
const std::string& name_in_copy(const Archive& archive, const std::vector<std::string>& names,
                                std::size_t index) {
  return names.empty() ? archive.members[index].name : names[index];
}

// Whether member `index` goes into the copy: not dropped, and with a name there.
bool copied_member(const std::vector<bool>& drop, const std::vector<std::string>& names,
                   std::size_t index) {
  return !drop[index] && (names.empty() || !names[index].empty());
}

void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}
void put64(std::string& out, std::uint64_t value) {
  put32(out, static_cast<std::uint32_t>(value));
  put32(out, static_cast<std::uint32_t>(value >> 32));
}
void set16(char* p, std::uint32_t value) {
  p[0] = static_cast<char>(value & 0xff);
  p[1] = static_cast<char>((value >> 8) & 0xff);
}
void set32(char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}
void set64(char* p, std::uint64_t value) {
  set32(p, static_cast<std::uint32_t>(value));
  set32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

// Reads a file forward through one large buffer, so that the many small reads of headers and
// entries, and the data of members that follow each other, cost few large reads.
struct Window {
  ArchiveFile* handle = nullptr;
  std::unique_ptr<char[]> buffer{new char[k_window_size]};
  std::uint64_t start = 0;
  std::size_t size = 0;
};

// The `size` bytes at `offset`, at most the window's size, in the window; null when they
// cannot be read.
const char* bytes_at(Window& window, std::uint64_t offset, std::size_t size) {
  if (offset < window.start || offset - window.start > window.size ||
      size > window.size - (offset - window.start)) {
    if (offset > window.handle->size) return nullptr;
    const std::size_t fill = static_cast<std::size_t>(
        std::min<std::uint64_t>(k_window_size, window.handle->size - offset));
    if (size > fill || !read_at(*window.handle, offset, window.buffer.get(), fill)) return nullptr;
    window.start = offset;
    window.size = fill;
  }
  return window.buffer.get() + (offset - window.start);
}

bool read_through(Window& window, std::uint64_t offset, char* data, std::size_t size) {
  const char* bytes = bytes_at(window, offset, size);
  if (bytes != nullptr) std::memcpy(data, bytes, size);
  return bytes != nullptr;
}

// Gathers the copy's small writes into writes of the window's size.
struct Writer {
  common::AtomicFile* file = nullptr;
  std::string pending;
  std::uint64_t written = 0; // bytes of the copy so far, pending ones included
};

void write_out(Writer& writer, std::string_view bytes) {
  writer.written += bytes.size();
  if (writer.pending.size() + bytes.size() > k_window_size) {
    write_atomic_file(*writer.file, writer.pending);
    writer.pending.clear();
    if (bytes.size() > k_window_size) return write_atomic_file(*writer.file, bytes);
  }
  writer.pending.append(bytes);
}

void flush_out(Writer& writer) {
  write_atomic_file(*writer.file, writer.pending);
  writer.pending.clear();
}

CopyProblem failed(CopyFailure failure, std::string message) {
  return {failure, std::move(message)};
}

CopyProblem read_failure(const ArchiveProblem& problem) {
  return failed(CopyFailure::Read, describe(problem));
}

// Copies `length` bytes at `offset` of the archive into the copy, carrying `crc` on over them.
CopyProblem copy_bytes(Window& window, std::uint64_t offset, std::uint64_t length, Writer& writer,
                       const std::string& name, std::uint32_t& crc) {
  while (length > 0) {
    const std::size_t part =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, k_window_size));
    const char* bytes = bytes_at(window, offset, part);
    if (bytes == nullptr) return failed(CopyFailure::Read, name + ": its bytes cannot be read");
    crc = update_crc32(crc, bytes, part);
    write_out(writer, {bytes, part});
    offset += part;
    length -= part;
  }
  return {};
}

} // namespace

bool set_entry_offset(std::string& entry, std::uint64_t offset) {
  const bool in_zip64 = get32(entry.data() + 42) == k_zip32_most;
  if (!in_zip64 && offset < k_zip32_most) {
    set32(entry.data() + 42, static_cast<std::uint32_t>(offset));
    return true;
  }
  const std::size_t name = get16(entry.data() + 28), extra = get16(entry.data() + 30);
  // The ZIP64 field holds the sizes that the entry marks, then the offset, then the disk.
  const std::size_t extra_end = k_central_entry_size + name + extra;
  std::size_t field = std::string::npos, field_size = 0;
  for (std::size_t at = k_central_entry_size + name; at + 4 <= extra_end;) {
    const std::size_t size = get16(entry.data() + at + 2);
    // A field that runs past the block ends it for a reader too: nothing can go after it.
    if (at + 4 + size > extra_end) return false;
    if (get16(entry.data() + at) == k_zip64_extra_id) {
      field = at;
      field_size = size;
      break;
    }
    at += 4 + size;
  }
  std::size_t value = 0;
  if (get32(entry.data() + 24) == k_zip32_most) value += 8;
  if (get32(entry.data() + 20) == k_zip32_most) value += 8;
  if (in_zip64) {
    if (field == std::string::npos || value + 8 > field_size) return false;
    set64(entry.data() + field + 4 + value, offset);
    return true;
  }
  // The offset is new to the field, or the field to the entry.
  std::string added;
  if (field == std::string::npos) {
    put16(added, k_zip64_extra_id);
    put16(added, 8);
    field = extra_end;
    value = 0;
  } else if (value > field_size) {
    return false;
  }
  put64(added, offset);
  if (extra + added.size() > 0xffff || field_size + 8 > 0xffff) return false;
  if (added.size() == 8) {
    set16(entry.data() + field + 2, static_cast<std::uint32_t>(field_size + 8));
    entry.insert(field + 4 + value, added);
  } else {
    entry.insert(field, added);
  }
  set16(entry.data() + 30, static_cast<std::uint32_t>(extra + added.size()));
  set32(entry.data() + 42, k_zip32_most);
  if (get16(entry.data() + 6) < 45) set16(entry.data() + 6, 45);
  return true;
}

namespace {

// The member's central directory entry as the archive holds it, with the local header offset
// that the copy gives it.
CopyProblem moved_entry(Window& window, const Member& member, std::uint64_t offset,
                        std::string& entry) {
  char fixed[k_central_entry_size];
  if (!read_through(window, member.central_offset, fixed, sizeof fixed))
    return failed(CopyFailure::Read, member.name + ": its central entry cannot be read");
  const std::size_t name = get16(fixed + 28), extra = get16(fixed + 30),
                    comment = get16(fixed + 32);
  entry.assign(k_central_entry_size + name + extra + comment, '\0');
  if (!read_through(window, member.central_offset, entry.data(), entry.size()))
    return failed(CopyFailure::Read, member.name + ": its central entry cannot be read");
  if (!set_entry_offset(entry, offset))
    return failed(CopyFailure::Read, member.name + ": its central entry cannot take the offset " +
                                         std::to_string(offset) + " in a ZIP64 field");
  return {};
}

// The same, with the name that the copy gives the member.
CopyProblem moved_central_entry(Window& window, const Member& member, std::uint64_t offset,
                                const std::string& name_in_copy, std::string& entry) {
  if (CopyProblem problem = moved_entry(window, member, offset, entry);
      problem.failure != CopyFailure::None || name_in_copy == member.name)
    return problem;
  const std::size_t name = get16(entry.data() + 28);
  entry.replace(k_central_entry_size, name, name_in_copy);
  set16(entry.data() + 28, static_cast<std::uint32_t>(name_in_copy.size()));
  return {};
}

// Whether a directory that ends with `tail` (its last entry, or all of it) ends in bytes that a
// reader would take for a ZIP64 locator before the end record: a comment or name may hold them.
bool ends_like_locator(std::string_view tail) {
  return tail.size() >= k_zip64_locator_size &&
         get32(tail.data() + tail.size() - k_zip64_locator_size) == k_zip64_locator_signature;
}

// The end records of a directory of `count` entries and `size` bytes at `offset` that ends with
// `tail`, and the comment: with ZIP64's where a classic field cannot hold a value, or where the
// directory's last bytes would read as a locator, which ZIP64's own then stands in place of.
std::string end_records(std::uint64_t count, std::uint64_t size, std::uint64_t offset,
                        std::string_view tail, const std::string& comment) {
  const bool zip64 =
      count >= 0xffff || size >= k_zip32_most || offset >= k_zip32_most || ends_like_locator(tail);
  std::string out;
  if (zip64) {
    const std::uint64_t record = offset + size;
    put32(out, k_zip64_end_signature);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, count);
    put64(out, count);
    put64(out, size);
    put64(out, offset);
    put32(out, k_zip64_locator_signature);
    put32(out, 0);
    put64(out, record);
    put32(out, 1);
  }
  put32(out, k_end_signature);
  put16(out, 0);
  put16(out, 0);
  put16(out, zip64 ? 0xffff : static_cast<std::uint32_t>(count));
  put16(out, zip64 ? 0xffff : static_cast<std::uint32_t>(count));
  put32(out, zip64 ? k_zip32_most : static_cast<std::uint32_t>(size));
  put32(out, zip64 ? k_zip32_most : static_cast<std::uint32_t>(offset));
  put16(out, static_cast<std::uint32_t>(comment.size()));
  return out + comment;
}

// The local header of a member that the copy names anew: the archive's, with `name`.
CopyProblem renamed_header(Window& window, const MemberExtent& extent, const std::string& name,
                           const std::string& held_name, Copied& copied) {
  char fixed[k_local_header_size];
  if (!read_through(window, extent.header, fixed, sizeof fixed))
    return failed(CopyFailure::Read, held_name + ": its local header cannot be read");
  const std::size_t held = get16(fixed + 26), extra = get16(fixed + 28);
  std::string header(fixed, sizeof fixed);
  set16(header.data() + 26, static_cast<std::uint32_t>(name.size()));
  header += name;
  header.resize(header.size() + extra);
  if (!read_through(window, extent.header + sizeof fixed + held,
                    header.data() + sizeof fixed + name.size(), extra))
    return failed(CopyFailure::Read, held_name + ": its local header cannot be read");
  copied.header = std::move(header);
  copied.replaced = sizeof fixed + held + extra;
  return {};
}

// Every kept member of the zip with its extent in the archive, from its local header, and its
// new local header where the copy names it anew.
CopyProblem kept_extents(const Archive& archive, ArchiveFile& handle, const std::vector<bool>& drop,
                         const std::vector<std::string>& names, std::vector<Copied>& copied) {
  Window window;
  window.handle = &handle;
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    if (!copied_member(drop, names, i)) continue;
    MemberExtent extent;
    if (const ArchiveProblem located = member_extent(archive, handle, i, extent);
        located.error != ArchiveError::None)
      return read_failure(located);
    copied.push_back({i, extent.header, extent.end - extent.header, {}, 0, extent.data});
    const std::string& name = name_in_copy(archive, names, i);
    if (name == archive.members[i].name) continue;
    if (CopyProblem problem =
            renamed_header(window, extent, name, archive.members[i].name, copied.back());
        problem.failure != CopyFailure::None)
      return problem;
  }
  return {};
}

// The bytes that the copy holds of a kept member: its new header, if any, then the rest.
std::uint64_t length_in_copy(const Copied& one) {
  return one.header.size() + one.length - one.replaced;
}

// The copy's central directory, at `directory`, and its end records: each kept member's entry
// at the offset that `copied` gives it, and the archive's comment.
CopyProblem directory_and_end(Window& window, const Archive& archive,
                              const std::vector<std::string>& names,
                              const std::vector<Copied>& copied, std::uint64_t directory,
                              std::string& out) {
  std::string entry;
  for (const Copied& one : copied) {
    if (CopyProblem problem = moved_central_entry(window, archive.members[one.member], one.offset,
                                                  name_in_copy(archive, names, one.member), entry);
        problem.failure != CopyFailure::None)
      return problem;
    out += entry;
  }
  std::string comment(archive.comment_size, '\0');
  if (!read_through(window, archive.comment_offset, comment.data(), comment.size()))
    return failed(CopyFailure::Read, "the archive's comment cannot be read");
  out += end_records(copied.size(), out.size(), directory, out, comment);
  return {};
}

// Checks kept member `one`'s local header as the window holds it against the extent that the
// audit's pass found, which `one` holds: its signature there, and its name and extra field
// ending where the pass found the data. A member that the copy names anew gets its new header,
// the archive's with `name`, in place of the archive's.
CopyProblem check_local_header(Window& window, const Member& member, const std::string& name,
                               Copied& one) {
  const char* fixed = bytes_at(window, one.offset, k_local_header_size);
  if (fixed == nullptr)
    return failed(CopyFailure::Read, member.name + ": its local header cannot be read");
  const std::size_t held = get16(fixed + 26), extra = get16(fixed + 28);
  if (get32(fixed) != k_local_signature ||
      one.offset + k_local_header_size + held + extra != one.data)
    return failed(CopyFailure::Read,
                  member.name + ": its local header changed since the audit read it");
  if (name == member.name) return {};
  std::string header(fixed, k_local_header_size);
  set16(header.data() + 26, static_cast<std::uint32_t>(name.size()));
  header += name;
  const char* field = bytes_at(window, one.offset + k_local_header_size + held, extra);
  if (field == nullptr)
    return failed(CopyFailure::Read, member.name + ": its local header cannot be read");
  header.append(field, extra);
  one.header = std::move(header);
  one.replaced = k_local_header_size + held + extra;
  return {};
}

// Copies one kept member: its header, data and descriptor, the data's CRC-32 checked against
// `data_crc`.
CopyProblem copy_member(Window& window, const Member& member, const Copied& one,
                        std::uint32_t data_crc, Writer& writer) {
  write_out(writer, one.header);
  const std::uint64_t from = one.offset + one.replaced,
                      data_end = one.data + member.compressed_size;
  std::uint32_t ignored = 0, crc = 0;
  CopyProblem problem = copy_bytes(window, from, one.data - from, writer, member.name, ignored);
  if (problem.failure == CopyFailure::None)
    problem = copy_bytes(window, one.data, member.compressed_size, writer, member.name, crc);
  if (problem.failure == CopyFailure::None)
    problem = copy_bytes(window, data_end, one.offset + one.length - data_end, writer, member.name,
                         ignored);
  if (problem.failure == CopyFailure::None && crc != data_crc)
    return failed(CopyFailure::Read, member.name + ": its data changed since the audit read it");
  return problem;
}

CopyProblem copy_zip(const Archive& archive, const std::vector<bool>& drop,
                     const std::vector<std::string>& names,
                     const std::vector<std::uint32_t>& data_crcs,
                     const std::vector<MemberExtent>& extents, common::AtomicFile& file,
                     std::vector<Copied>& copied) {
  if (data_crcs.size() != archive.members.size() || extents.size() != archive.members.size())
    return failed(CopyFailure::Read, "the members' data were not read before the copy");
  ArchiveFile handle;
  if (const ArchiveProblem opened = open_archive_handle(archive, handle);
      opened.error != ArchiveError::None)
    return read_failure(opened);
  // The bytes in the archive's order, where the pass found them, through one window that
  // members stored one after the other read on through: the window that copies a member's
  // header is the one that checks it.
  Window window;
  window.handle = &handle;
  Writer writer{&file, {}, 0};
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    if (!copied_member(drop, names, i)) continue;
    const Member& member = archive.members[i];
    const MemberExtent& extent = extents[i];
    if (extent.header != member.local_header_offset || extent.data < extent.header ||
        extent.end < extent.data + member.compressed_size)
      return failed(CopyFailure::Read, member.name + ": its data were not read before the copy");
    Copied one{i, extent.header, extent.end - extent.header, {}, 0, extent.data};
    if (CopyProblem problem =
            check_local_header(window, member, name_in_copy(archive, names, i), one);
        problem.failure != CopyFailure::None)
      return problem;
    const std::uint64_t at = writer.written;
    if (CopyProblem problem = copy_member(window, member, one, data_crcs[i], writer);
        problem.failure != CopyFailure::None)
      return problem;
    one.offset = at;
    one.length = length_in_copy(one);
    copied.push_back(std::move(one));
  }
  std::string tail;
  if (CopyProblem problem = directory_and_end(window, archive, names, copied, writer.written, tail);
      problem.failure != CopyFailure::None)
    return problem;
  write_out(writer, tail);
  flush_out(writer);
  return {};
}

// Deflates a folder's file into the copy as it streams, at zip's own level.
struct Deflating final : ChunkSink {
  z_stream stream{};
  common::AtomicFile* file;
  std::uint64_t compressed = 0;
  char out[k_chunk_size];
  bool failed = false;
  bool take(const char* data, std::size_t size) override;
};

bool deflate_into(Deflating& deflating, const char* data, std::size_t size, int flush) {
  z_stream& stream = deflating.stream;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream.avail_in = static_cast<uInt>(size);
  int status;
  do {
    stream.next_out = reinterpret_cast<Bytef*>(deflating.out);
    stream.avail_out = sizeof deflating.out;
    status = deflate(&stream, flush);
    if (status == Z_STREAM_ERROR) return false;
    const std::size_t made = sizeof deflating.out - stream.avail_out;
    write_atomic_file(*deflating.file, {deflating.out, made});
    deflating.compressed += made;
  } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  return true;
}

bool Deflating::take(const char* data, std::size_t size) {
  return deflate_into(*this, data, size, Z_NO_FLUSH);
}

// A ZIP64 extra field for the values that do not fit their classic fields, in its order.
std::string zip64_extra(std::uint64_t size, std::uint64_t compressed, std::uint64_t offset,
                        bool with_offset) {
  std::string values;
  if (size >= k_zip32_most) put64(values, size);
  if (compressed >= k_zip32_most) put64(values, compressed);
  if (with_offset && offset >= k_zip32_most) put64(values, offset);
  if (values.empty()) return {};
  std::string extra;
  put16(extra, k_zip64_extra_id);
  put16(extra, static_cast<std::uint32_t>(values.size()));
  return extra + values;
}

// The most bytes that zlib's deflate makes of `size` bytes at the copy's parameters (raw, the
// default window and memory level): its own bound, in 64 bits where zlib's uLong has 32.
std::uint64_t deflate_bound(std::uint64_t size) {
  return size + (size >> 12) + (size >> 14) + (size >> 25) + 7;
}

std::uint32_t field32(std::uint64_t value) {
  return value >= k_zip32_most ? k_zip32_most : static_cast<std::uint32_t>(value);
}

// A local header or central entry's fields from the version needed to the name's length.
void put_common_fields(std::string& out, const Member& member, std::uint16_t method,
                       std::uint32_t crc, std::uint64_t compressed, bool zip64) {
  put16(out, zip64 ? 45 : 20);
  put16(out, 0);
  put16(out, method);
  put16(out, member.dos_time);
  put16(out, member.dos_date);
  put32(out, crc);
  put32(out, field32(compressed));
  put32(out, field32(member.uncompressed_size));
  put16(out, static_cast<std::uint32_t>(member.name.size()));
}

} // namespace

std::string packed_local_header(const Member& member) {
  const std::uint64_t size = member.uncompressed_size;
  const std::uint16_t method = size == 0 ? 0 : 8;
  const bool zip64 = method == 8 && deflate_bound(size) >= k_zip32_most;
  std::string header;
  put32(header, k_local_signature);
  if (!zip64) {
    put_common_fields(header, member, method, 0, 0, false);
    put16(header, 0);
    return header + member.name;
  }
  // A local ZIP64 field holds both sizes, and the header's own fields defer to it.
  Member deferring = member;
  deferring.uncompressed_size = k_zip32_most;
  put_common_fields(header, deferring, method, 0, k_zip32_most, true);
  put16(header, 20);
  header += member.name;
  put16(header, k_zip64_extra_id);
  put16(header, 16);
  put64(header, size);
  put64(header, 0);
  return header;
}

namespace {

CopyProblem pack_folder(const Archive& archive, const std::vector<bool>& drop,
                        const std::vector<std::string>& names, common::AtomicFile& file,
                        std::vector<Copied>& copied) {
  ArchiveFile handle;
  if (const ArchiveProblem opened = open_archive_handle(archive, handle);
      opened.error != ArchiveError::None)
    return read_failure(opened);
  auto deflating = std::make_unique<Deflating>();
  std::uint64_t written = 0;
  std::vector<std::uint32_t> crcs;
  std::vector<std::uint64_t> sizes;
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    if (!copied_member(drop, names, i)) continue;
    Member member = archive.members[i];
    member.name = name_in_copy(archive, names, i);
    const std::uint16_t method = member.uncompressed_size == 0 ? 0 : 8;
    const std::string header = packed_local_header(member);
    const bool zip64 = header.size() > k_local_header_size + member.name.size();
    write_atomic_file(file, header);
    deflating->file = &file;
    deflating->compressed = 0;
    deflating->stream = z_stream{};
    if (deflateInit2(&deflating->stream, k_zip_level, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
    std::uint32_t crc = 0;
    const ArchiveProblem read = read_member(archive, handle, i, *deflating, &crc);
    const bool finished = read.error == ArchiveError::None &&
                          (method == 0 || deflate_into(*deflating, nullptr, 0, Z_FINISH));
    deflateEnd(&deflating->stream);
    if (read.error != ArchiveError::None) return read_failure(read);
    if (!finished) return failed(CopyFailure::Write, member.name + ": deflate failed");
    const std::uint64_t compressed = method == 0 ? 0 : deflating->compressed;
    // The CRC-32 and the compressed size, known now, into the header.
    std::string fields;
    put32(fields, crc);
    if (!zip64) put32(fields, field32(compressed));
    rewrite_atomic_file(file, written + 14, fields);
    if (zip64) {
      std::string value;
      put64(value, compressed);
      rewrite_atomic_file(file, written + k_local_header_size + member.name.size() + 12, value);
    }
    copied.push_back({i, written, header.size() + compressed, {}, 0, 0});
    crcs.push_back(crc);
    sizes.push_back(compressed);
    written += header.size() + compressed;
  }
  const std::uint64_t directory = written;
  std::string entry;
  for (std::size_t k = 0; k < copied.size(); ++k) {
    Member member = archive.members[copied[k].member];
    member.name = name_in_copy(archive, names, copied[k].member);
    const std::string extra =
        zip64_extra(member.uncompressed_size, sizes[k], copied[k].offset, true);
    entry.clear();
    put32(entry, k_central_signature);
    put16(entry, k_made_by_unix_zip30);
    put_common_fields(entry, member, member.uncompressed_size == 0 ? 0 : 8, crcs[k], sizes[k],
                      !extra.empty());
    put16(entry, static_cast<std::uint32_t>(extra.size()));
    put16(entry, 0);
    put16(entry, 0);
    put16(entry, 0);
    put32(entry, member.external_attributes);
    put32(entry, field32(copied[k].offset));
    entry += member.name + extra;
    write_atomic_file(file, entry);
    written += entry.size();
  }
  write_atomic_file(file, end_records(copied.size(), written - directory, directory, entry, ""));
  return {};
}

// Reads the copy back, opened as `copy` with `handle`: the same members in the same order, each
// where it was written and with the data's size it was written with, and for a packed folder
// each one's content whole with its CRC-32. A zip's local headers are not read again: each
// kept one was checked, as it was copied or planned, against the extent that the copy gives its
// member, and its bytes are the archive's own, as the audit's pass read and checked them; a
// read of what was just written comes from the same memory.
CopyProblem check_copy(const Archive& archive, const std::vector<std::string>& names,
                       const Archive& copy, ArchiveFile& handle,
                       const std::vector<Copied>& copied) {
  if (copy.members.size() != copied.size())
    return failed(CopyFailure::Check, "the copy holds another number of members");
  const bool packed = archive.kind == ArchiveKind::Folder;
  DiscardChunks discard;
  for (std::size_t k = 0; k < copied.size(); ++k) {
    const std::string& name = name_in_copy(archive, names, copied[k].member);
    const Member& in_copy = copy.members[k];
    if (in_copy.name != name || (!packed && in_copy.local_header_offset != copied[k].offset))
      return failed(CopyFailure::Check, name + ": not where it was written in the copy");
    if (packed) {
      const ArchiveProblem read = read_member(copy, handle, k, discard);
      if (read.error != ArchiveError::None)
        return failed(CopyFailure::Check, "the copy's " + describe(read));
      continue;
    }
    if (in_copy.compressed_size != archive.members[copied[k].member].compressed_size)
      return failed(CopyFailure::Check, name + ": not as long in the copy");
  }
  return {};
}

CopyProblem check_copy_file(const Archive& archive, const std::vector<std::string>& names,
                            const std::string& path, const std::vector<Copied>& copied) {
  Archive copy;
  const ArchiveProblem opened = open_archive_file(path, copy);
  if (opened.error != ArchiveError::None)
    return failed(CopyFailure::Check, "the copy cannot be read back: " + describe(opened));
  ArchiveFile handle;
  if (const ArchiveProblem handled = open_archive_handle(copy, handle);
      handled.error != ArchiveError::None)
    return failed(CopyFailure::Check, "the copy cannot be read back: " + describe(handled));
  return check_copy(archive, names, copy, handle, copied);
}

// A planned copy as a zip to read: each piece's bytes, or the archive's through `archive`.
struct PlannedCopy final : ZipSource {
  const std::vector<CopyPiece>* pieces = nullptr;
  std::vector<std::uint64_t> starts; // of each piece in the copy
  ArchiveFile* archive = nullptr;

  PlannedCopy(const std::vector<CopyPiece>* pieces, ArchiveFile* archive)
      : pieces(pieces), archive(archive) {}
  bool read(std::uint64_t offset, char* data, std::size_t size) override;
};

bool PlannedCopy::read(std::uint64_t offset, char* data, std::size_t size) {
  std::size_t k = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                                           starts.begin() - 1);
  while (size > 0) {
    if (k >= pieces->size()) return false;
    const CopyPiece& piece = (*pieces)[k];
    const std::uint64_t into = offset - starts[k];
    const std::size_t part =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, piece.length - into));
    if (!piece.bytes.empty())
      std::memcpy(data, piece.bytes.data() + into, part);
    else if (!read_at(*archive, piece.offset + into, data, part))
      return false;
    data += part;
    offset += part;
    size -= part;
    ++k;
  }
  return true;
}

// Reads the planned copy back as write_cleaned_copy reads the file it wrote.
CopyProblem check_planned_copy(const Archive& archive, const std::vector<std::string>& names,
                               ArchiveFile& archive_handle, const std::vector<CopyPiece>& pieces,
                               const std::vector<Copied>& copied) {
  PlannedCopy planned(&pieces, &archive_handle);
  std::uint64_t size = 0;
  for (const CopyPiece& piece : pieces) {
    planned.starts.push_back(size);
    size += piece.length;
  }
  ArchiveFile handle;
  handle.size = size;
  handle.source = &planned;
  Archive copy;
  const ArchiveProblem opened = open_archive_source(handle, copy);
  if (opened.error != ArchiveError::None)
    return failed(CopyFailure::Check, "the copy cannot be read back: " + describe(opened));
  return check_copy(archive, names, copy, handle, copied);
}

} // namespace

CopyProblem plan_cleaned_copy(const Archive& archive, const std::vector<bool>& drop,
                              const std::vector<std::string>& names,
                              std::vector<CopyPiece>& pieces) {
  ArchiveFile handle;
  if (const ArchiveProblem opened = open_archive_handle(archive, handle);
      opened.error != ArchiveError::None)
    return read_failure(opened);
  std::vector<Copied> copied;
  if (CopyProblem problem = kept_extents(archive, handle, drop, names, copied);
      problem.failure != CopyFailure::None)
    return problem;
  std::uint64_t written = 0;
  for (Copied& one : copied) {
    const std::uint64_t from = one.offset + one.replaced, length = one.length - one.replaced;
    if (!one.header.empty()) {
      const std::uint64_t size = one.header.size();
      pieces.push_back({0, size, one.header});
    }
    // Members that follow each other in the archive are one piece.
    if (!pieces.empty() && pieces.back().bytes.empty() &&
        pieces.back().offset + pieces.back().length == from)
      pieces.back().length += length;
    else
      pieces.push_back({from, length, {}});
    one.offset = written;
    one.length = length_in_copy(one);
    written += one.length;
  }
  Window window;
  window.handle = &handle;
  std::string tail;
  if (CopyProblem problem = directory_and_end(window, archive, names, copied, written, tail);
      problem.failure != CopyFailure::None)
    return problem;
  const std::uint64_t size = tail.size();
  pieces.push_back({0, size, std::move(tail)});
  return check_planned_copy(archive, names, handle, pieces, copied);
}

CopyProblem write_cleaned_copy(const Archive& archive, const std::vector<bool>& drop,
                               const std::vector<std::string>& names,
                               const std::vector<std::uint32_t>& data_crcs,
                               const std::vector<MemberExtent>& extents, const std::string& out) {
  common::AtomicFile file;
  std::string problem;
  if (!common::open_atomic_file(file, out, problem)) return failed(CopyFailure::Write, problem);
  file.durable = false;
  std::vector<Copied> copied;
  CopyProblem result;
  try {
    result = archive.kind == ArchiveKind::Folder
                 ? pack_folder(archive, drop, names, file, copied)
                 : copy_zip(archive, drop, names, data_crcs, extents, file, copied);
    if (result.failure == CopyFailure::None && file.error)
      result = failed(CopyFailure::Write, "cannot write " + out + ": " + file.error.message());
    if (result.failure == CopyFailure::None)
      result = check_copy_file(archive, names, file.temporary, copied);
  } catch (const std::bad_alloc&) {
    abandon_atomic_file(file);
    throw;
  }
  if (result.failure != CopyFailure::None) {
    abandon_atomic_file(file);
    return result;
  }
  if (!common::commit_atomic_file(file, problem)) return failed(CopyFailure::Write, problem);
  return {};
}

} // namespace ztd_audit
