#pragma once
// Reads a folder as if it were a zip archive made by `zip -r` inside it: its regular files,
// named by their paths relative to the folder with `/` separators, stored, with the sizes,
// modification times and modes of the files, as written on a Unix host. A link to a file counts as
// the file; links to folders are not followed; folders, dangling links and other special files are
// not members. Version control folders (.git, .svn, .hg, .bzr, CVS, _darcs) at any depth are
// left out with all they hold, and counted in the Archive. The run's own ignore file
// (k_ignore_file) at the folder's top is left out too, without a word: it is the tool's, not
// the mod's.
#include "ztd-audit/archive/archive.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace ztd_audit {

// The file of ignore rules at the top of a folder or an archive.
constexpr const char* k_ignore_file = ".ztd-audit-ignore";

// Lists the regular files below the folder `path` (UTF-8) into `archive`, sorted by the bytes
// of their relative paths; computes each file's CRC-32 (by reading it) only if `compute_crc`.
ArchiveProblem open_folder(const std::string& path, Archive& archive, bool compute_crc);

// Streams a folder member's file through `handle` (read_member calls it for folders), then
// checks its size, and its CRC-32 when the listing computed them; gives that CRC-32 in
// `content_crc` when it is not null.
ArchiveProblem read_folder_member(const Archive& archive, ArchiveFile& handle, std::size_t index,
                                  ChunkSink& sink, std::uint32_t* content_crc = nullptr);

// Whether a folder of this name is one that version control keeps its own records in, which the
// listing leaves out.
bool is_version_control_folder(const std::filesystem::path& name);

// A modification time as zip stores it: local time, odd seconds rounded up, 1980 at the least.
void to_dos_date_time(std::time_t time, std::uint16_t& dos_date, std::uint16_t& dos_time);

} // namespace ztd_audit
