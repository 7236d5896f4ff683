#pragma once
// Files that are there whole or not at all. A file is written under a temporary name in the
// folder of its final path, made anew, so that neither a link nor a file already there is
// written through; only when every byte is written and on the disk is it renamed over the final
// path, which replaces a link standing there instead of following it. A failure removes the
// temporary, and so does every signal whose default ends the process, SIGPIPE and SIGXFSZ
// included (on Windows, Ctrl+C, Ctrl+Break and closing the console), once
// remove_temporaries_on_signals has run.
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace common {

// A file being written. Its bytes come in any number of pieces, so that a large file streams.
struct AtomicFile {
  std::string path;       // the final path, as UTF-8
  std::string temporary;  // the temporary beside it, as UTF-8
  int descriptor = -1;    // the temporary's descriptor (POSIX)
  void* handle = nullptr; // the temporary's handle (Windows)
  int slot = -1;          // its place among the temporaries that a signal removes
  std::error_code error;  // why the first failed write failed; nothing is written after it
  // Put on the disk before the rename. A large file that can be made again, such as a cleaned
  // copy, leaves that to the system: the rename still shows it whole or not at all.
  bool durable = true;
  // The final path itself, opened as it is and written as it comes, with no temporary: what
  // writes_in_place names, which no rename may replace.
  bool in_place = false;
};

// Whether `path` (UTF-8) is written in place, as a shell's `>` writes it, rather than replaced:
// it exists and is neither a regular file nor a folder (a device, a FIFO, a socket, or a link
// to one), or it reaches a descriptor through the system's links of descriptors (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), whatever the descriptor holds. Never on Windows.
bool writes_in_place(const std::string& path);

// Opens `path` as open_atomic_file does, or, when writes_in_place says so, the path itself for
// writing, following its links (a regular file that it reaches through a descriptor's link is
// emptied first, as `>` empties it). commit_atomic_file then only closes it, and
// abandon_atomic_file leaves what was written.
bool open_output_file(AtomicFile& file, const std::string& path, std::string& problem);

// Makes a temporary beside `path` (UTF-8) for `file`; false, with `problem` naming the path and
// the system's reason, when none can be made.
bool open_atomic_file(AtomicFile& file, const std::string& path, std::string& problem);

// Writes `bytes` on; a failed write is remembered for commit_atomic_file.
void write_atomic_file(AtomicFile& file, std::string_view bytes);

// Writes `bytes` over what was written at `offset`, such as a header whose fields are known once
// what follows it is written; the writes of write_atomic_file go on where they were.
void rewrite_atomic_file(AtomicFile& file, std::uint64_t offset, std::string_view bytes);

// Puts the temporary on the disk and renames it over the final path. On any failure, an earlier
// write's included, removes the temporary, leaves the final path as it was and sets `problem`.
bool commit_atomic_file(AtomicFile& file, std::string& problem);

// Closes and removes the temporary; the final path stays as it was.
void abandon_atomic_file(AtomicFile& file);

// The temporary name that open_atomic_file tries for `path` at `attempt` (from 0): a hidden name
// of this process in the same folder. A name that is taken is passed over for the next.
std::string temporary_name(const std::string& path, unsigned attempt);

// Makes the signals above remove every temporary still open, then end the process as they
// would have; a signal that the process was started to ignore stays ignored, and one that has a
// handler already (a sanitizer's) keeps it. Main calls it once.
void remove_temporaries_on_signals();

} // namespace common
