// Walks a folder with std::filesystem and describes each regular file below it as a stored
// member. Ownership and access times are ignored; a file's size, mode and modification time
// come from one stat of it (through links), its content from reading it in chunks.
#include "ztd-audit/archive/folder_reader.h"

#include "common/utf8_files.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>
#include <system_error>

// mingw-w64 has these too, with _wstat64 for UTF-16 paths.
#include <sys/stat.h>
#include <sys/types.h>

namespace ztd_audit {

namespace {

namespace fs = std::filesystem;

struct FileStatus {
  bool regular = false;
  std::uint64_t size = 0;
  std::time_t modified = 0;
  std::uint32_t attributes = 0; // as zip stores them: the mode above, 1 if read-only below
};

// Follows links, as reading the file will.
bool status_of(const fs::path& path, FileStatus& status) {
#ifdef _WIN32
  struct _stat64 info;
  if (_wstat64(path.c_str(), &info) != 0) return false;
  status.regular = (info.st_mode & _S_IFMT) == _S_IFREG;
  const bool writable = (info.st_mode & _S_IWRITE) != 0;
#else
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  status.regular = S_ISREG(info.st_mode);
  const bool writable = (info.st_mode & S_IWUSR) != 0;
#endif
  status.attributes =
      (static_cast<std::uint32_t>(info.st_mode & 0xffff) << 16) | (writable ? 0 : 1);
  status.size = static_cast<std::uint64_t>(info.st_size);
  status.modified = static_cast<std::time_t>(info.st_mtime);
  return true;
}

// The part of `path` below `root`: the walk builds every path by appending to the root.
std::string relative_name(const fs::path& root, const fs::path& path) {
  const fs::path::string_type separators{fs::path::preferred_separator, '/'};
  fs::path::string_type below = path.native().substr(root.native().size());
  below.erase(0, std::min(below.find_first_not_of(separators), below.size()));
  return common::generic_utf8(fs::path(below));
}

ArchiveProblem stream_file(const Archive& archive, ArchiveFile& handle, const Member& member,
                           ChunkSink& sink, std::uint32_t& crc) {
  ArchiveProblem result = open_file_handle(archive.path + "/" + member.name, handle);
  if (result.error == ArchiveError::None) {
    if (handle.size != member.uncompressed_size) {
      result = {ArchiveError::SizeMismatch, member.name,
                "the file has " + std::to_string(handle.size) + " bytes, " +
                    std::to_string(member.uncompressed_size) + " when the folder was listed"};
    } else {
      result = stream_bytes(handle, 0, handle.size, member.name, sink, crc);
    }
  }
  if (handle.file != nullptr) std::fclose(handle.file);
  handle.file = nullptr;
  handle.size = 0;
  result.member = member.name;
  return result;
}

ArchiveProblem list_folder(const std::string& path, Archive& archive) {
  const fs::path root = common::path_of_utf8(path);
  std::error_code error;
  if (!fs::is_directory(root, error)) {
    return {ArchiveError::CannotOpen, "", error ? error.message() : "not a folder"};
  }
  fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
  if (error) return {ArchiveError::CannotOpen, "", error.message()};
  while (walk != fs::recursive_directory_iterator()) {
    const fs::path& entry = walk->path();
    // A link named so is no folder here: links to folders are not followed anyway.
    if (is_version_control_folder(entry.filename()) && !walk->is_symlink(error) &&
        walk->is_directory(error)) {
      const std::string name = relative_name(root, entry);
      if (archive.skipped_vcs_folders == 0 || name < archive.first_skipped_vcs_folder)
        archive.first_skipped_vcs_folder = name;
      ++archive.skipped_vcs_folders;
      walk.disable_recursion_pending();
    } else if (walk.depth() == 0 && entry.filename() == fs::path(k_ignore_file) &&
               walk->is_regular_file(error)) {
      // The run's own file, read by the run itself.
      archive.skipped_ignore_file = true;
    } else if (FileStatus status; status_of(entry, status)) {
      if (status.regular) {
        Member& member = archive.members.emplace_back();
        member.name = relative_name(root, entry);
        member.compressed_size = member.uncompressed_size = status.size;
        to_dos_date_time(status.modified, member.dos_date, member.dos_time);
        member.external_attributes = status.attributes;
      }
    } else if (!walk->is_symlink(error)) {
      // A dangling link is skipped, as zip skips it; anything else that cannot be looked at
      // would leave a hole in the listing.
      return {ArchiveError::ReadFailed, relative_name(root, entry), "it cannot be looked at"};
    }
    walk.increment(error);
    if (error) return {ArchiveError::ReadFailed, "", error.message()};
  }
  std::sort(archive.members.begin(), archive.members.end(),
            [](const Member& a, const Member& b) { return a.name < b.name; });
  return {};
}

} // namespace

// Their tools make them with exactly these names, so a mod's own folder called "cvs" is kept.
bool is_version_control_folder(const fs::path& name) {
  static const char* const k_names[] = {".git", ".svn", ".hg", ".bzr", "CVS", "_darcs"};
  const fs::path::string_type& native = name.native();
  return std::any_of(std::begin(k_names), std::end(k_names), [&](const char* vcs) {
    return std::equal(native.begin(), native.end(), vcs, vcs + std::char_traits<char>::length(vcs));
  });
}

void to_dos_date_time(std::time_t time, std::uint16_t& dos_date, std::uint16_t& dos_time) {
  if (time % 2 != 0) time += 1;
  std::tm local{};
#ifdef _WIN32
  const bool converted = localtime_s(&local, &time) == 0;
#else
  const bool converted = localtime_r(&time, &local) != nullptr;
#endif
  if (!converted || local.tm_year < 80) {
    dos_date = (1 << 5) | 1;
    dos_time = 0;
    return;
  }
  // Years from 2108 on do not fit in the date's seven bits and wrap, as zip's do.
  dos_date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                        local.tm_mday);
  dos_time =
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

ArchiveProblem open_folder(const std::string& path, Archive& archive, bool compute_crc) {
  archive = Archive{};
  archive.kind = ArchiveKind::Folder;
  archive.path = path;
  archive.crc_known = false;
  try {
    ArchiveProblem listed = list_folder(path, archive);
    if (listed.error != ArchiveError::None || !compute_crc) return listed;
    ArchiveFile handle;
    DiscardChunks discard;
    for (Member& member : archive.members) {
      ArchiveProblem read = stream_file(archive, handle, member, discard, member.crc32);
      if (read.error != ArchiveError::None) return read;
    }
    archive.crc_known = true;
    return {};
  } catch (const std::bad_alloc&) {
    archive.members.clear();
    return {ArchiveError::OutOfMemory, "", "while listing the folder"};
  }
}

ArchiveProblem read_folder_member(const Archive& archive, ArchiveFile& handle, std::size_t index,
                                  ChunkSink& sink, std::uint32_t* content_crc) {
  if (index >= archive.members.size()) {
    return {ArchiveError::OutOfRange, "", "no member " + std::to_string(index)};
  }
  const Member& member = archive.members[index];
  std::uint32_t crc = 0;
  ArchiveProblem read = stream_file(archive, handle, member, sink, crc);
  if (read.error != ArchiveError::None) return read;
  if (archive.crc_known && crc != member.crc32) {
    return {ArchiveError::CrcMismatch, member.name, "the file changed since the folder was listed"};
  }
  if (content_crc != nullptr) *content_crc = crc;
  return {};
}

} // namespace ztd_audit
