// The folder reader on folders made in a temporary folder, compared with what the real zip
// command stores for the same files.
#include "ztd-audit/archive/folder_reader.h"

#include "ztd-audit/archive/zip_reader.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ztd_audit;
namespace fs = std::filesystem;

// Each test works in a fresh temporary folder; the folder to read is its "f".
class FolderReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "folder_reader_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(folder());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string folder() const { return dir_ + "/f"; }
  void write_file(const std::string& name, const std::string& content) const {
    const fs::path file = folder() + "/" + name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  // Runs `command` in the test's folder with standard input closed.
  bool sh(const std::string& command) const {
    const std::string line = "cd '" + dir_ + "' && { " + command + " ; } <&-";
    const int status = std::system(line.c_str());
    EXPECT_EQ(status, 0) << command;
    return status == 0;
  }
  std::string read(const Archive& archive, std::size_t index, ArchiveProblem& problem) const {
    std::string content;
    AppendChunks append(content);
    problem = read_member(archive, index, append);
    return content;
  }
  std::string dir_;
};

// '.' sorts before '/', so "a.txt" comes before "a/b/c" in byte order (and after it in an
// order of path components); a link to a folder would add "to_a/..." if it were followed.
TEST_F(FolderReaderTest, ListsRegularFilesInByteOrderOfTheirPaths) {
  const std::map<std::string, std::string> files = {
      {"b", "bee"},           {"a.txt", "text"}, {"a/z", ""},
      {"a/b/c", "deep file"}, {"A", "capital"},  {"\xc3\xa9t\xc3\xa9.wav", "summer"},
  };
  for (const auto& [name, content] : files) write_file(name, content);
  fs::create_directories(folder() + "/empty/inner");
  fs::create_directory_symlink("a", folder() + "/to_a");
  fs::create_symlink("a.txt", folder() + "/link.txt");
  fs::create_symlink("nowhere", folder() + "/dangling");
  Archive archive;
  const ArchiveProblem opened = open_folder(folder(), archive, false);
  ASSERT_EQ(opened.error, ArchiveError::None) << describe(opened);
  EXPECT_FALSE(archive.crc_known);
  const std::vector<std::string> expected = {
      "A", "a.txt", "a/b/c", "a/z", "b", "link.txt", "\xc3\xa9t\xc3\xa9.wav"};
  ASSERT_EQ(archive.members.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Member& member = archive.members[i];
    EXPECT_EQ(member.name, expected[i]);
    const std::string& content = files.at(member.name == "link.txt" ? "a.txt" : member.name);
    EXPECT_EQ(member.method, 0);
    EXPECT_EQ(member.uncompressed_size, content.size());
    EXPECT_EQ(member.compressed_size, content.size());
    ArchiveProblem problem;
    EXPECT_EQ(read(archive, i, problem), content) << member.name;
    EXPECT_EQ(problem.error, ArchiveError::None) << describe(problem);
  }
}

// The same files through zip -r run inside the folder: the same names (zip's folder entries
// aside), sizes, CRC-32s, DOS dates and times, attributes and content. The times have odd
// seconds, which zip rounds up, one at the last second of a year and one before 1980; one file
// is read-only and one executable.
TEST_F(FolderReaderTest, MatchesWhatZipStoresForTheSameFiles) {
  write_file("animals/x/walk.ani", std::string(300000, 'w') + "dir1 = x");
  write_file("animals/x/x.pal", std::string(513, '\x80'));
  write_file("animals/x/empty.txt", "");
  write_file("x.uca", "[Animations]\nwalk = walk\n");
  write_file("odd name 'here'.txt", "odd");
  ASSERT_TRUE(sh("cd f && touch -d '2020-12-31 23:59:59' x.uca && touch -d '1975-06-01 10:00:01' "
                 "animals/x/x.pal && touch -d '2003-04-05 06:07:09' animals/x/walk.ani && "
                 "chmod 444 x.uca && chmod 755 animals/x/x.pal && zip -q -r ../r.zip ."));
  Archive zipped;
  ASSERT_EQ(open_archive_file(dir_ + "/r.zip", zipped).error, ArchiveError::None);
  std::map<std::string, std::size_t> from_zip; // the index of each file's member
  for (std::size_t i = 0; i < zipped.members.size(); ++i) {
    if (zipped.members[i].name.back() != '/') from_zip[zipped.members[i].name] = i;
  }
  Archive listed;
  const ArchiveProblem opened = open_folder(folder(), listed, true);
  ASSERT_EQ(opened.error, ArchiveError::None) << describe(opened);
  EXPECT_TRUE(listed.crc_known);
  ASSERT_EQ(listed.members.size(), from_zip.size());
  std::size_t index = 0;
  for (const auto& [name, zip_index] : from_zip) {
    const Member& member = listed.members[index];
    const Member& zip_member = zipped.members[zip_index];
    SCOPED_TRACE(name);
    EXPECT_EQ(member.name, name);
    EXPECT_EQ(member.crc32, zip_member.crc32);
    EXPECT_EQ(member.uncompressed_size, zip_member.uncompressed_size);
    EXPECT_EQ(member.dos_date, zip_member.dos_date);
    EXPECT_EQ(member.dos_time, zip_member.dos_time);
    EXPECT_EQ(member.version_made_by, zip_member.version_made_by);
    EXPECT_EQ(member.external_attributes, zip_member.external_attributes);
    std::string zip_content;
    AppendChunks append(zip_content);
    EXPECT_EQ(read_member(zipped, zip_index, append).error, ArchiveError::None);
    ArchiveProblem problem;
    EXPECT_TRUE(read(listed, index, problem) == zip_content);
    EXPECT_EQ(problem.error, ArchiveError::None) << describe(problem);
    ++index;
  }
}

// Version control folders at any depth are left out whole and counted, the first named in byte
// order of the paths; names that only look like theirs are the mod's own. A folder named so that
// is itself the folder read is read.
TEST_F(FolderReaderTest, LeavesOutVersionControlFolders) {
  const std::vector<std::string> mod = {
      "animals/lion/roar.wav", "lion.uca",  ".gitignore", ".github/notes.txt",
      "cvs/lower.txt",         "Cvs/x.txt", "a.git/y",    "animals/lion/.svn.txt",
  };
  for (const std::string& name : mod) write_file(name, name);
  for (const char* name : {".git/config", ".git/objects/x", "sub/.svn/entries",
                           "animals/lion/CVS/Entries", "animals/.hg/store/data", ".bzr/branch",
                           "deep/er/_darcs/patches/p", "sub/.svn/inner/.git/HEAD"})
    write_file(name, "vcs");
  fs::create_directories(folder() + "/empty/.svn");
  Archive archive;
  const ArchiveProblem opened = open_folder(folder(), archive, true);
  ASSERT_EQ(opened.error, ArchiveError::None) << describe(opened);
  std::vector<std::string> names;
  for (const Member& member : archive.members) names.push_back(member.name);
  std::vector<std::string> expected = mod;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  // .bzr, .git, animals/.hg, animals/lion/CVS, deep/er/_darcs, empty/.svn, sub/.svn.
  EXPECT_EQ(archive.skipped_vcs_folders, 7u);
  EXPECT_EQ(archive.first_skipped_vcs_folder, ".bzr");

  Archive inside;
  ASSERT_EQ(open_folder(folder() + "/.git", inside, false).error, ArchiveError::None);
  ASSERT_EQ(inside.members.size(), 2u);
  EXPECT_EQ(inside.members[0].name, "config");
  EXPECT_EQ(inside.members[1].name, "objects/x");
  EXPECT_EQ(inside.skipped_vcs_folders, 0u);
  EXPECT_EQ(inside.first_skipped_vcs_folder, "");
}

// The run's ignore file at the folder's top is the tool's, not a member, and the skip is not
// counted with the version control folders; one of that name lower down, or a folder of that
// name, is a member like any other.
TEST_F(FolderReaderTest, LeavesOutTheIgnoreFileAtItsTopOnly) {
  write_file(k_ignore_file, "* *\n");
  write_file(std::string("animals/") + k_ignore_file, "x");
  write_file("lion.uca", "[Sounds]\n");
  write_file(std::string(k_ignore_file) + ".bak", "old");
  Archive archive;
  ASSERT_EQ(open_folder(folder(), archive, false).error, ArchiveError::None);
  std::vector<std::string> names;
  for (const Member& member : archive.members) names.push_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string>{".ztd-audit-ignore.bak", "animals/.ztd-audit-ignore",
                                             "lion.uca"}));
  EXPECT_EQ(archive.skipped_vcs_folders, 0u);
  EXPECT_TRUE(archive.skipped_ignore_file);

  fs::remove(folder() + "/" + k_ignore_file);
  write_file(std::string(k_ignore_file) + "/inside.txt", "x");
  Archive with_folder;
  ASSERT_EQ(open_folder(folder(), with_folder, false).error, ArchiveError::None);
  EXPECT_EQ(with_folder.members.size(), 4u);
  EXPECT_EQ(with_folder.members[0].name, ".ztd-audit-ignore.bak");
  EXPECT_EQ(with_folder.members[1].name, ".ztd-audit-ignore/inside.txt");
  EXPECT_FALSE(with_folder.skipped_ignore_file);
}

// A file that changes after the listing is caught by its size or CRC-32, one that goes is named.
TEST_F(FolderReaderTest, FilesThatChangeAfterTheListingAndFoldersThatAreNone) {
  write_file("same_size", "before");
  write_file("grows", "short");
  write_file("goes", "here");
  Archive archive;
  ASSERT_EQ(open_folder(folder(), archive, true).error, ArchiveError::None);
  ASSERT_EQ(archive.members.size(), 3u);
  write_file("same_size", "after!");
  write_file("grows", "longer now");
  fs::remove(folder() + "/goes");
  const std::pair<std::string, ArchiveError> expected[] = {
      {"goes", ArchiveError::CannotOpen},
      {"grows", ArchiveError::SizeMismatch},
      {"same_size", ArchiveError::CrcMismatch},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    ArchiveProblem problem;
    read(archive, i, problem);
    EXPECT_EQ(problem.error, expected[i].second) << describe(problem);
    EXPECT_EQ(describe(problem).rfind(expected[i].first + ": ", 0), 0u) << describe(problem);
  }
  EXPECT_EQ(open_folder(dir_ + "/missing", archive, false).error, ArchiveError::CannotOpen);
  EXPECT_EQ(open_folder(folder() + "/grows", archive, false).error, ArchiveError::CannotOpen);
}

} // namespace
