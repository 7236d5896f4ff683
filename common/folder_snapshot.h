#pragma once
// What a folder holds, as far as telling that it changed goes: the path of every file below it,
// its size and its modification time, taken in one walk (on POSIX systems with one stat of each
// file, relative to its folder; on Windows through std::filesystem). Two snapshots that differ
// say that a file was written, added, removed or renamed in between. Nothing is read of the
// files themselves, so that a snapshot of a large folder stays cheap to take again and again.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace common {

struct SnapshotEntry {
  std::filesystem::path::string_type name; // below the folder, in the system's own form
  std::uintmax_t size = 0;
  std::int64_t modified = 0; // in the file clock's own ticks
  bool looked_at = true;     // false: the file went away, or could not be looked at, mid-walk
  bool operator==(const SnapshotEntry& other) const {
    return name == other.name && size == other.size && modified == other.modified &&
           looked_at == other.looked_at;
  }
  bool operator!=(const SnapshotEntry& other) const { return !(*this == other); }
};

struct FolderSnapshot {
  std::vector<SnapshotEntry> entries; // sorted by name
  bool listed = true; // false: the folder, or a folder below it, could not be listed
  bool operator==(const FolderSnapshot& other) const {
    return listed == other.listed && entries == other.entries;
  }
  bool operator!=(const FolderSnapshot& other) const { return !(*this == other); }
};

// Whether the walk leaves out a folder of this name and everything below it.
using SkipFolder = bool (*)(const std::filesystem::path& name);

// Takes the snapshot of `root`, passing over the folders that `skip` names (none when null).
// Links are followed to the files they name, as reading the files would; links to folders are
// not walked into.
FolderSnapshot take_folder_snapshot(const std::filesystem::path& root, SkipFolder skip = nullptr);

} // namespace common
