/*
 * Opens an archive, whether a zip file, a zip in memory or a folder, and streams its members to a
 * sink. open_archive picks the reader by what the path names, and read_member later dispatches on
 * the kind stored in the Archive. Raw bytes pass through read_at, which hides where they come from
 * and tracks the file position in the handle. That position and the chunk buffers are changed by
 * reads without a lock, so one handle serves one thread at a time. Failures come back as
 * ArchiveProblem values, which describe turns into text.
 */
#include "ztd-audit/archive/archive.h"

#include "common/utf8_files.h"
#include "ztd-audit/archive/folder_reader.h"
#include "ztd-audit/archive/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <new>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace ztd_audit {

namespace {

// A position that no file reaches: the handle's position once it is not known.
constexpr std::uint64_t k_unreachable = std::numeric_limits<std::uint64_t>::max();

ArchiveProblem problem(ArchiveError error, const std::string& member, std::string detail) {
  return {error, member, std::move(detail)};
}

// Returns 0 on success. Offsets beyond the signed 64-bit range are refused first, because the cast
// would turn them negative.
int seek_to(std::FILE* file, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return -1;
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

// Leaves the file positioned at its end, so the caller must not go on trusting the position it had
// recorded.
bool size_of_file(std::FILE* file, std::uint64_t& size) {
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) != 0) return false;
  const __int64 end = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  const off_t end = ftello(file);
#endif
  if (end < 0) return false;
  size = static_cast<std::uint64_t>(end);
  return true;
}

} // namespace

bool read_at(ArchiveFile& handle, std::uint64_t offset, char* data, std::size_t size) {
  // The second test subtracts rather than adding offset and size, which could wrap around. With a
  // handle of 100 bytes, offset 90 and size 20 give 20 > 10 and fail, while size 10 passes.
  if (offset > handle.size || size > handle.size - offset) return false;
  if (size == 0) return true;
  if (handle.source != nullptr) return handle.source->read(offset, data, size);
  if (handle.file == nullptr) {
    std::memcpy(data, handle.bytes.data() + offset, size);
    return true;
  }
  // Seeks only when the read does not continue where the last one ended.
  if (handle.position != offset) {
    if (seek_to(handle.file, offset) != 0) {
      // No valid offset equals this value, so the next read is forced to seek again.
      handle.position = k_unreachable;
      return false;
    }
    handle.position = offset;
  }
  const std::size_t got = std::fread(data, 1, size, handle.file);
  handle.position += got;
  return got == size;
}

bool ensure_chunk_buffers(ArchiveFile& handle) {
  // One allocation holds two chunks, the input half first. It is kept for later calls, and the
  // nothrow form turns a failed allocation into a false result instead of an exception.
  if (!handle.buffer) handle.buffer.reset(new (std::nothrow) char[2 * k_chunk_size]);
  return handle.buffer != nullptr;
}

std::string describe(const ArchiveProblem& problem) {
  // In the order of ArchiveError.
  static const char* const k_what[] = {"no problem",
                                       "no such archive",
                                       "neither a file nor a folder",
                                       "cannot be opened",
                                       "read failed",
                                       "not a zip archive",
                                       "the file is empty",
                                       "another kind of archive",
                                       "bad central directory",
                                       "bad local header",
                                       "offset or size past the end of the file",
                                       "overlapping data",
                                       "encrypted, cannot be read",
                                       "unsupported compression method",
                                       "truncated",
                                       "bad deflate data",
                                       "size differs from the directory's",
                                       "CRC-32 mismatch",
                                       "reading stopped",
                                       "too large to hold in memory",
                                       "out of memory"};
  // Adding an error before OutOfMemory without its message fails to compile. Only the count is
  // checked, not the order, and OutOfMemory has to stay the last value.
  static_assert(std::size(k_what) == static_cast<std::size_t>(ArchiveError::OutOfMemory) + 1);
  const char* what = k_what[static_cast<std::size_t>(problem.error)];
  if (problem.error == ArchiveError::OtherArchive)
    return "this is " + problem.detail + ", and the game reads only zip archives";
  // A CrcMismatch on member "a.txt" without detail gives "a.txt: CRC-32 mismatch"; a detail would
  // follow in parentheses.
  std::string text = problem.member.empty() ? what : problem.member + ": " + what;
  if (!problem.detail.empty()) text += " (" + problem.detail + ")";
  return text;
}

// Only the file is closed here: the bytes view and the source are plain references to what the
// caller owns.
ArchiveFile::~ArchiveFile() {
  if (file != nullptr) std::fclose(file);
}

ArchiveProblem open_file_handle(const std::string& utf8_path, ArchiveFile& handle) {
  // A handle can be reused: its earlier file is closed before the pointer is overwritten below.
  if (handle.file != nullptr) std::fclose(handle.file);
  handle.bytes = {};
  handle.position = 0;
  handle.size = 0;
  handle.file = common::open_utf8(utf8_path, "rb");
  if (handle.file == nullptr) return problem(ArchiveError::CannotOpen, "", std::strerror(errno));
#ifndef _WIN32
  // A folder opens as a file here (not on Windows), and then only its reads fail.
  struct stat status;
  if (fstat(fileno(handle.file), &status) == 0 && S_ISDIR(status.st_mode)) {
    return problem(ArchiveError::CannotOpen, "", "it is a folder");
  }
#endif
  // On this failure the file stays in the handle, whose destructor or next opening closes it.
  if (!size_of_file(handle.file, handle.size)) {
    return problem(ArchiveError::ReadFailed, "", "its size cannot be found");
  }
  handle.position = k_unreachable; // the size was found by seeking to the end
  return {};
}

// The buffer is refilled for each chunk, so a sink must copy what it wants to keep. For 150000
// bytes it gets chunks of 65536, 65536 and 18928; for size 0 it is never called and the CRC-32
// stays at its initial value.
ArchiveProblem stream_bytes(ArchiveFile& handle, std::uint64_t offset, std::uint64_t size,
                            const std::string& name, ChunkSink& sink, std::uint32_t& crc) {
  crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  if (!ensure_chunk_buffers(handle))
    return problem(ArchiveError::OutOfMemory, name, "chunk buffers");
  char* chunk = handle.buffer.get();
  while (size > 0) {
    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size, k_chunk_size));
    if (!read_at(handle, offset, chunk, part)) {
      return problem(ArchiveError::ReadFailed, name, "its data cannot be read");
    }
    // Updated before the sink sees the chunk, so after SinkStopped the CRC-32 includes the chunk
    // that was refused.
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(chunk), static_cast<uInt>(part)));
    if (!sink.take(chunk, part)) return problem(ArchiveError::SinkStopped, name, "");
    offset += part;
    size -= part;
  }
  return {};
}

ArchiveProblem open_archive_handle(const Archive& archive, ArchiveFile& handle) {
  if (!ensure_chunk_buffers(handle)) return problem(ArchiveError::OutOfMemory, "", "chunk buffers");
  if (archive.kind == ArchiveKind::ZipFile) {
    ArchiveProblem opened = open_file_handle(archive.path, handle);
    if (opened.error != ArchiveError::None) return opened;
    // The member offsets come from the directory read earlier and may no longer fit a file of
    // another size.
    if (handle.size != archive.size) {
      return problem(ArchiveError::ReadFailed, "",
                     "the file changed size since its directory was read");
    }
    return {};
  }
  if (handle.file != nullptr) std::fclose(handle.file);
  // read_at turns to the bytes view only while this pointer is null.
  handle.file = nullptr;
  // A folder has no bytes of its own, so its handle gets an empty view.
  handle.bytes = archive.kind == ArchiveKind::ZipBytes ? archive.bytes : std::string_view{};
  handle.size = handle.bytes.size();
  handle.position = 0;
  return {};
}

ArchiveProblem read_member(const Archive& archive, ArchiveFile& handle, std::size_t index,
                           ChunkSink& sink, std::uint32_t* content_crc, std::uint32_t* data_crc,
                           MemberExtent* extent) {
  if (index >= archive.members.size()) {
    return problem(ArchiveError::OutOfRange, "",
                   "no member " + std::to_string(index) + " among " +
                       std::to_string(archive.members.size()));
  }
  // Folders go first, since their handle may rightly have neither file nor bytes, which for a zip
  // means unopened below. Here data_crc and extent are left untouched.
  if (archive.kind == ArchiveKind::Folder) {
    return read_folder_member(archive, handle, index, sink, content_crc);
  }
  if (handle.file == nullptr && handle.bytes.data() == nullptr) {
    ArchiveProblem opened = open_archive_handle(archive, handle);
    if (opened.error != ArchiveError::None) return opened;
  }
  // A handle opened through open_file_handle alone has a file but no chunk buffers yet.
  if (!ensure_chunk_buffers(handle)) {
    return problem(ArchiveError::OutOfMemory, archive.members[index].name, "chunk buffers");
  }
  const ArchiveProblem read = read_zip_member(archive, handle, index, sink, data_crc, extent);
  // A member that was read whole has the directory's CRC-32: it was checked against it.
  if (read.error == ArchiveError::None && content_crc != nullptr)
    *content_crc = archive.members[index].crc32;
  return read;
}

// The handle is closed on return, so a zip file is opened anew for every call; a loop over many
// members is cheaper with one shared handle.
ArchiveProblem read_member(const Archive& archive, std::size_t index, ChunkSink& sink) {
  ArchiveFile handle;
  ArchiveProblem opened = open_archive_handle(archive, handle);
  if (opened.error != ArchiveError::None) return opened;
  return read_member(archive, handle, index, sink);
}

ArchiveProblem open_archive(const std::string& path, Archive& archive) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The error_code overload reports a failure through the status instead of throwing, so a path
  // that does not exist ends as Missing. Symbolic links are followed, and the target decides the
  // kind.
  const fs::file_status status = fs::status(common::path_of_utf8(path), error);
  if (fs::is_directory(status)) return open_folder(path, archive, false);
  if (!fs::exists(status)) return problem(ArchiveError::Missing, "", "");
  if (!fs::is_regular_file(status)) return problem(ArchiveError::NotAFile, "", "");
  return open_archive_file(path, archive);
}

// For a zip this includes headers and directory, while for a folder it is the sum of its members'
// sizes, 0 when it has none.
std::uint64_t stored_bytes(const Archive& archive) {
  if (archive.kind != ArchiveKind::Folder) return archive.size;
  std::uint64_t bytes = 0;
  for (const Member& member : archive.members) bytes += member.compressed_size;
  return bytes;
}

} // namespace ztd_audit
