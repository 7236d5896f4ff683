#pragma once
// An archive as the audits read it: a zip file, a zip in memory, or a folder laid out as one,
// with its members in order and one way to stream a member's content to a sink, whichever it
// is. The zip reader (zip_reader.h) and the folder reader (folder_reader.h) fill an Archive;
// read_member hands each member to the reader of its kind.
#include "ztd-audit/archive/member.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ztd_audit {

// What went wrong; each value has its own message in describe().
enum class ArchiveError {
  None,
  Missing,           // there is no archive at the path
  NotAFile,          // the path names a FIFO, a device or the like, which cannot be a zip
  CannotOpen,        // the archive, a folder or one of its files cannot be opened
  ReadFailed,        // a read of the file or folder failed part-way
  NotAZip,           // no end-of-central-directory record
  Empty,             // the file holds no byte at all
  OtherArchive,      // another kind of archive by its signature (RAR, 7z, gzip), named in detail
  BadDirectory,      // the end records or the central directory are damaged
  BadLocalHeader,    // no local header signature where the directory says a member starts
  OutOfRange,        // an offset or size points past the end of the file
  Overlapping,       // two members' local data overlap, or one's runs into the central directory
  Encrypted,         // flag bit 0: the member is encrypted
  UnsupportedMethod, // neither stored (0) nor deflated (8)
  Truncated,         // the file or the member's data ends too early
  BadData,           // the deflate stream is damaged
  SizeMismatch,      // the content's size differs from the directory's
  CrcMismatch,       // the content's CRC-32 differs from the directory's
  SinkStopped,       // the sink returned false
  TooLarge,          // the content is larger than what may be held in memory
  OutOfMemory,       // an allocation failed
};

// An error, the member it concerns (empty for the whole archive) and what exactly was found.
struct ArchiveProblem {
  ArchiveError error = ArchiveError::None;
  std::string member;
  std::string detail;
};

// One line for a problem: "MEMBER: WHAT (DETAIL)", without MEMBER for the whole archive;
// another kind of archive is told by its kind.
std::string describe(const ArchiveProblem& problem);

// Where an archive's members come from.
enum class ArchiveKind { ZipFile, ZipBytes, Folder };

// An opened archive: where it is and its members in directory order (folders: path order).
struct Archive {
  ArchiveKind kind = ArchiveKind::ZipFile;
  std::string path;            // the zip file or the folder, UTF-8; empty for bytes
  std::string_view bytes;      // the zip itself for ZipBytes; the caller keeps it alive
  std::uint64_t size = 0;      // bytes in the zip file (ZipFile, ZipBytes)
  std::int64_t shift = 0;      // bytes before the zip, added to the directory's offsets
  bool crc_known = true;       // false for a folder listed without computing CRC-32s
  std::vector<Member> members; // local_header_offset already includes the shift
  // Zips only: where the central directory starts in the file, and for each member the one
  // whose local header follows it in the file (members.size(): the central directory; SIZE_MAX
  // for a member that does not fit in the file). A member's local data must end before either.
  std::uint64_t directory_offset = 0;
  std::vector<std::size_t> next_in_file;
  // Zips only: the bytes of the central directory, and where the archive's comment lies.
  std::uint64_t directory_size = 0;
  std::uint64_t comment_offset = 0;
  std::uint16_t comment_size = 0;
  // Folders only: how many version control folders (.git and the like) the listing left out,
  // nothing below them being a member, and the first of them in byte order of their paths
  // below the folder. The reader says nothing of them itself; the program tells the user.
  std::size_t skipped_vcs_folders = 0;
  std::string first_skipped_vcs_folder;
  // Folders only: whether the run's ignore file at the top was left out (folder_reader.h).
  bool skipped_ignore_file = false;
};

// The bytes that the archive takes: a zip's whole file, a folder's files together.
std::uint64_t stored_bytes(const Archive& archive);

// Takes a member's content a chunk at a time.
struct ChunkSink {
  // Takes the next chunk; returning false stops the read (SinkStopped).
  virtual bool take(const char* data, std::size_t size) = 0;

protected:
  ~ChunkSink() = default;
};

// Takes every chunk and keeps none: for a read made for its checks and its CRC-32.
struct DiscardChunks final : ChunkSink {
  bool take(const char*, std::size_t) override { return true; }
};

// Appends every chunk to `content`.
struct AppendChunks final : ChunkSink {
  explicit AppendChunks(std::string& content) : content(content) {}
  bool take(const char* data, std::size_t size) override {
    content.append(data, size);
    return true;
  }
  std::string& content;
};

// A zip that is neither a file nor in memory, read by the caller.
struct ZipSource {
  // Reads `size` bytes at `offset` into `data`; false when they cannot be read.
  virtual bool read(std::uint64_t offset, char* data, std::size_t size) = 0;

protected:
  ~ZipSource() = default;
};

// Bytes handed to a sink at most at once, and read from the file at once.
constexpr std::size_t k_chunk_size = 64 * 1024;
// The largest member inflated in one call, into buffers of the handle: its content, and
// its deflate data, each at most this size. A larger member streams in chunks.
constexpr std::uint64_t k_whole_member_limit = 64 << 20;

// Where a zip member's bytes lie in the file; zip_reader.h has it.
struct MemberExtent;

// A handle's buffers for members inflated in one call; zip_reader.cpp has the rest of it.
struct WholeMemberBuffers;
struct WholeMemberBuffersRelease {
  void operator()(WholeMemberBuffers* buffers) const;
};

// One reader's own handle on an archive: its open file, position and buffers. Each thread that
// reads members uses its own; an Archive itself is never changed by reading.
struct ArchiveFile {
  ArchiveFile() = default;
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  ~ArchiveFile();                 // closes the file
  std::FILE* file = nullptr;      // the zip file, when the archive is one
  std::string_view bytes;         // the zip, when it is in memory
  std::uint64_t size = 0;         // bytes of the zip file or view
  std::uint64_t position = 0;     // the file's position, so sequential reads need no seek
  std::unique_ptr<char[]> buffer; // k_chunk_size bytes of input, then as many of output
  // Made by the first member inflated in one call, and grown to the largest one read since.
  std::unique_ptr<WholeMemberBuffers, WholeMemberBuffersRelease> whole;
  // Members whose content and data are at most this size are inflated in one call.
  std::uint64_t whole_member_limit = k_whole_member_limit;
  // A zip that is neither a file nor in memory, read through the caller's source.
  ZipSource* source = nullptr;
};

// Opens a handle for reading `archive`'s members (a new file handle for a zip file).
ArchiveProblem open_archive_handle(const Archive& archive, ArchiveFile& handle);

// Streams member `index` through `handle` (opened by the first read if it is not yet) to
// `sink` in chunks of at most k_chunk_size bytes, then checks its size and CRC-32 against the
// directory (for folders: against the listing); gives the content's CRC-32 in `content_crc`
// when it is not null, which for a folder listed without CRC-32s is the only place it is found;
// for a zip member, the CRC-32 of its data as stored in `data_crc` and where its local header,
// data and descriptor lie in `extent` (zip_reader.h) when they are not null.
ArchiveProblem read_member(const Archive& archive, ArchiveFile& handle, std::size_t index,
                           ChunkSink& sink, std::uint32_t* content_crc = nullptr,
                           std::uint32_t* data_crc = nullptr, MemberExtent* extent = nullptr);
// The same through a handle of its own, opened for this call: safe from several threads at once.
ArchiveProblem read_member(const Archive& archive, std::size_t index, ChunkSink& sink);

// Opens the file at `utf8_path` into `handle` (file, size, position 0); CannotOpen or ReadFailed.
ArchiveProblem open_file_handle(const std::string& utf8_path, ArchiveFile& handle);
// Streams `size` bytes at `offset` of the handle's file or bytes to `sink` in chunks and gives
// their CRC-32: the content of a stored member, or of a folder's file. Problems name `name`.
ArchiveProblem stream_bytes(ArchiveFile& handle, std::uint64_t offset, std::uint64_t size,
                            const std::string& name, ChunkSink& sink, std::uint32_t& crc);

// Reads `size` bytes at `offset` of the handle's file or bytes; false if any is missing.
bool read_at(ArchiveFile& handle, std::uint64_t offset, char* data, std::size_t size);

// Gives the handle its chunk buffers if it has none yet; false when memory ran out.
bool ensure_chunk_buffers(ArchiveFile& handle);

// Opens the zip file or the folder at `path` (UTF-8), whichever it is; a path that is neither
// (a FIFO, a device) is refused without being opened, since a zip is read from its end.
ArchiveProblem open_archive(const std::string& path, Archive& archive);

} // namespace ztd_audit
