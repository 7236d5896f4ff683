#include "common/folder_snapshot.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace common {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

void walk(const fs::path& root, SkipFolder skip, FolderSnapshot& snapshot) {
  std::error_code error;
  fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
  if (error) {
    snapshot.listed = false;
    return;
  }
  const std::size_t prefix = root.native().size();
  const fs::path::string_type separators{fs::path::preferred_separator, '/'};
  for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    if (error) break;
    const fs::directory_entry& entry = *walk;
    // A link to a folder is not walked into (nor is it a file); a link to a file stands for it.
    std::error_code type_error;
    if (entry.is_directory(type_error)) {
      if (skip != nullptr && !entry.is_symlink(type_error) && skip(entry.path().filename()))
        walk.disable_recursion_pending();
      continue;
    }
    SnapshotEntry& file = snapshot.entries.emplace_back();
    file.name = entry.path().native().substr(prefix);
    file.name.erase(0, std::min(file.name.find_first_not_of(separators), file.name.size()));
    std::error_code size_error, time_error;
    file.size = entry.file_size(size_error);
    file.modified =
        static_cast<std::int64_t>(entry.last_write_time(time_error).time_since_epoch().count());
    // A file that went away mid-walk, or a link that leads nowhere.
    if (size_error || time_error) {
      file.size = 0;
      file.modified = 0;
      file.looked_at = false;
    }
  }
  if (error) snapshot.listed = false;
}

#else

// One stat of each file, relative to its folder's descriptor, and none of a folder that the
// listing says is one: a snapshot is taken again and again, and its stats are most of its cost.
void walk_folder(int folder, const std::string& below, SkipFolder skip, FolderSnapshot& snapshot) {
  DIR* listing = fdopendir(folder);
  if (listing == nullptr) {
    close(folder);
    snapshot.listed = false;
    return;
  }
  while (const dirent* item = readdir(listing)) {
    const char* name = item->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    bool is_folder = item->d_type == DT_DIR;
    struct stat info = {};
    bool looked_at = true;
    if (!is_folder) {
      looked_at = fstatat(folder, name, &info, 0) == 0;
      // A link to a folder is not walked into (nor is it a file).
      if (looked_at && S_ISDIR(info.st_mode)) {
        struct stat link = {};
        if (item->d_type == DT_LNK ||
            (fstatat(folder, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)))
          continue;
        is_folder = true;
      }
    }
    if (is_folder) {
      if (skip != nullptr && skip(fs::path(name))) continue;
      const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (inner < 0) {
        snapshot.listed = false;
        continue;
      }
      walk_folder(inner, below + name + "/", skip, snapshot);
      continue;
    }
    // A file that went away mid-walk, or a link that leads nowhere, is told as such.
    SnapshotEntry& file = snapshot.entries.emplace_back();
    file.name = below + name;
    file.looked_at = looked_at;
    if (!looked_at) continue;
    file.size = static_cast<std::uintmax_t>(info.st_size);
    file.modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  }
  closedir(listing);
}

void walk(const fs::path& root, SkipFolder skip, FolderSnapshot& snapshot) {
  const int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    snapshot.listed = false;
    return;
  }
  walk_folder(folder, "", skip, snapshot);
}

#endif

} // namespace

FolderSnapshot take_folder_snapshot(const fs::path& root, SkipFolder skip) {
  FolderSnapshot snapshot;
  walk(root, skip, snapshot);
  std::sort(snapshot.entries.begin(), snapshot.entries.end(),
            [](const SnapshotEntry& a, const SnapshotEntry& b) { return a.name < b.name; });
  return snapshot;
}

} // namespace common
