/*
 * Checks take_folder_snapshot on real files: the fixture writes a small tree of three files, and
 * each test takes snapshots of it, changes it where needed and compares the results. The tests
 * cover the listing and its order, changes to files and folders, folders left out by a rule, and a
 * folder that is not there. Each test has a tree of its own, so what it changes does not reach the
 * others.
 */
#include "common/folder_snapshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps a line feed one byte long on Windows too, which the expected sizes count on.
  // The stream is a temporary, closed when the statement ends, so the content is written out
  // before a snapshot looks at the file.
  std::ofstream(path, std::ios::binary) << content;
}

// A folder of its own below the system's temporary folder, removed at the end.
class FolderSnapshotTest : public testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("folder_snapshot_test_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    write_file(root_ / "lion.uca", "[Sounds]\n");
    write_file(root_ / "animals" / "lion" / "roar.wav", "RIFF");
    write_file(root_ / "animals" / "lion" / "m" / "walk.ani", "dir1 = lion\n");
  }
  void TearDown() override {
    // With an error code, remove_all does not throw when something cannot be removed.
    std::error_code error;
    fs::remove_all(root_, error);
  }
  fs::path root_;
};

TEST_F(FolderSnapshotTest, ListsEveryFileBelowTheFolderByName) {
  const common::FolderSnapshot snapshot = common::take_folder_snapshot(root_);
  EXPECT_TRUE(snapshot.listed);
  std::string names;
  for (const common::SnapshotEntry& entry : snapshot.entries)
    names += fs::path(entry.name).generic_string() + " " + std::to_string(entry.size) + "\n";
  // The order is that of the whole relative path: "m/walk.ani" comes before "roar.wav" because 'm'
  // sorts before 'r'.
  EXPECT_EQ(names, "animals/lion/m/walk.ani 12\nanimals/lion/roar.wav 4\nlion.uca 9\n");
  EXPECT_EQ(snapshot, common::take_folder_snapshot(root_));
}

TEST_F(FolderSnapshotTest, DiffersAfterEachKindOfChange) {
  const fs::path wav = root_ / "animals" / "lion" / "roar.wav";
  // The cases run in this order on one tree, and the changes pile up: `wav` must still have its
  // name until the rename, so a case that uses it goes before that one.
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"a file written longer", [&] { write_file(wav, "RIFF and more"); }},
      {"a file of the same size touched",
       [&] { fs::last_write_time(wav, fs::last_write_time(wav) + std::chrono::seconds(5)); }},
      {"a file added", [&] { write_file(root_ / "animals" / "lion" / "hop.wav", "RIFF"); }},
      {"a file removed", [&] { fs::remove(root_ / "lion.uca"); }},
      {"a file renamed", [&] { fs::rename(wav, root_ / "animals" / "lion" / "Roar.wav"); }},
      {"a folder renamed",
       [&] { fs::rename(root_ / "animals" / "lion" / "m", root_ / "animals" / "lion" / "f"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken afresh in each round, so that the comparison sees this case's change alone.
    const common::FolderSnapshot before = common::take_folder_snapshot(root_);
    c.change();
    EXPECT_NE(common::take_folder_snapshot(root_), before);
  }
}

TEST_F(FolderSnapshotTest, PassesOverTheFoldersThatItIsToldToSkip) {
  const auto skip_git = [](const fs::path& name) { return name == ".git"; };
  const common::FolderSnapshot before = common::take_folder_snapshot(root_, skip_git);
  // One skipped folder lies at the top and one further down, so the rule has to be applied at
  // every level of the walk.
  write_file(root_ / ".git" / "index", "changed");
  write_file(root_ / "animals" / ".git" / "HEAD", "changed");
  EXPECT_EQ(common::take_folder_snapshot(root_, skip_git), before);
  // Without the rule they are files like any other.
  EXPECT_EQ(common::take_folder_snapshot(root_).entries.size(), before.entries.size() + 2);
}

TEST_F(FolderSnapshotTest, SaysWhenTheFolderCannotBeListed) {
  const common::FolderSnapshot missing = common::take_folder_snapshot(root_ / "gone");
  EXPECT_FALSE(missing.listed);
  EXPECT_TRUE(missing.entries.empty());
  // A missing folder must not pass for the tree that was there.
  EXPECT_NE(missing, common::take_folder_snapshot(root_));
}

} // namespace
