// The cleaned copy of built archives: each kept member's bytes as the archive holds them, in its
// order, under a new central directory, ZIP64's end records where the count needs them, the
// comment kept and bytes before the zip left behind; a folder packed with names below it; and
// no copy at all when a member cannot be copied.
#include "ztd-audit/archive/cleaned_copy.h"

#include "ztd-audit/archive/test_archive.h"
#include "ztd-audit/archive/zip_reader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::string_literals;
using namespace ztd_audit;
using namespace ztd_audit::test_archive;
namespace fs = std::filesystem;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The CRC-32 of each member's data as stored and its extent, as the audit's pass takes them.
struct PassRead {
  std::vector<std::uint32_t> crcs;
  std::vector<MemberExtent> extents;
};
PassRead pass_read_of(const Archive& archive) {
  PassRead pass{std::vector<std::uint32_t>(archive.members.size()),
                std::vector<MemberExtent>(archive.members.size())};
  ArchiveFile handle;
  EXPECT_EQ(open_archive_handle(archive, handle).error, ArchiveError::None);
  DiscardChunks discard;
  for (std::size_t i = 0; i < pass.crcs.size(); ++i) {
    const ArchiveProblem read =
        read_member(archive, handle, i, discard, nullptr, &pass.crcs[i], &pass.extents[i]);
    EXPECT_EQ(read.error, ArchiveError::None) << describe(read);
  }
  return pass;
}

// What a copy holds, read back with the zip reader: every member whole, its CRC-32 checked.
struct ReadBack {
  std::vector<std::string> names;
  std::vector<std::string> contents;
  std::vector<std::string> records; // each member's local header, data and descriptor
};

// The bytes of each member's local record in `zip`.
std::vector<std::string> records_of(const std::string& zip) {
  Archive archive;
  EXPECT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
  ArchiveFile handle;
  EXPECT_EQ(open_archive_handle(archive, handle).error, ArchiveError::None);
  std::vector<std::string> records;
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    MemberExtent extent;
    EXPECT_EQ(member_extent(archive, handle, i, extent).error, ArchiveError::None);
    records.push_back(zip.substr(extent.header, extent.end - extent.header));
  }
  return records;
}

ReadBack read_back(const std::string& zip) {
  ReadBack read;
  Archive archive;
  const ArchiveProblem opened = open_archive_bytes(zip, archive);
  EXPECT_EQ(opened.error, ArchiveError::None) << describe(opened);
  for (std::size_t i = 0; i < archive.members.size(); ++i) {
    std::string content;
    AppendChunks append(content);
    const ArchiveProblem problem = read_member(archive, i, append);
    EXPECT_EQ(problem.error, ArchiveError::None) << describe(problem);
    read.names.push_back(archive.members[i].name);
    read.contents.push_back(content);
  }
  read.records = records_of(zip);
  return read;
}

class CleanedCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cleaned_copy_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The files in the test's folder, so that a failure is seen to leave nothing.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_))
      names.push_back(entry.path().lexically_relative(dir_).generic_string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Copies the zip without the members that `drop` marks, and reads the copy back. The copy
  // planned as pieces and put together from the zip's bytes must be the copy written.
  ReadBack copied(const std::string& zip, const std::vector<bool>& drop,
                  const std::vector<std::string>& names = {}) {
    Archive archive;
    EXPECT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
    const PassRead pass = pass_read_of(archive);
    const CopyProblem problem =
        write_cleaned_copy(archive, drop, names, pass.crcs, pass.extents, path("out.ztd"));
    EXPECT_EQ(problem.failure, CopyFailure::None) << problem.message;
    pieces_.clear();
    const CopyProblem planned = plan_cleaned_copy(archive, drop, names, pieces_);
    EXPECT_EQ(planned.failure, CopyFailure::None) << planned.message;
    std::string joined;
    for (const CopyPiece& piece : pieces_)
      joined += piece.bytes.empty() ? zip.substr(piece.offset, piece.length) : piece.bytes;
    EXPECT_EQ(joined, file_bytes(path("out.ztd"))) << "the planned copy";
    return read_back(file_bytes(path("out.ztd")));
  }
  std::string dir_;
  std::vector<CopyPiece> pieces_; // the last copy's plan
};

// The names that a repaired layout gives: each member under its new name, with its bytes and
// the rest of its header as they were, whether it was stored, deflated or had a descriptor; an
// empty name given leaves the member out, while a member whose own name is empty is copied.
TEST_F(CleanedCopyTest, NamesEachMemberAsTheCallerSays) {
  std::vector<BuiltMember> members = {
      stored_member("Mod/", ""), deflated_member("Mod\\animals\\lion\\roar.wav", "RIFF", 6),
      stored_member("Mod/lion.uca", "[Sounds]\n"), stored_member("", "no name")};
  members[2].descriptor = true;
  const std::string zip = build_zip(members);
  const std::vector<bool> keep(members.size());
  const ReadBack renamed = copied(zip, keep, {"", "animals/lion/roar.wav", "lion.uca", "unnamed"});
  EXPECT_EQ(renamed.names,
            (std::vector<std::string>{"animals/lion/roar.wav", "lion.uca", "unnamed"}));
  EXPECT_EQ(renamed.contents, (std::vector<std::string>{"RIFF", "[Sounds]\n", "no name"}));
  const ReadBack as_held = copied(zip, keep);
  EXPECT_EQ(as_held.names,
            (std::vector<std::string>{"Mod/", "Mod\\animals\\lion\\roar.wav", "Mod/lion.uca", ""}));
  // Past the name, each local record is the archive's own.
  const std::vector<std::string> before = records_of(zip);
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string& record = renamed.records[k];
    const std::string& held = before[k + 1];
    const std::size_t name = get16(record, 26), old_name = get16(held, 26);
    EXPECT_EQ(record.substr(0, 26), held.substr(0, 26)) << k;
    EXPECT_EQ(record.substr(30 + name), held.substr(30 + old_name)) << k;
  }
}

TEST_F(CleanedCopyTest, CopiesEachKeptMemberAsTheArchiveHoldsIt) {
  const std::vector<BuiltMember> mixed = {
      stored_member("animals/lion/roar.wav", "RIFF roar"),
      deflated_member("animals/lion/litter.psd", text_of_size(5000, "psd"), 9),
      deflated_member("lion.uca", "[Sounds]\nroar = roar\n", 1),
      stored_member("animals/lion/empty.txt", ""),
      deflated_member("animals/lion/noise.wav", noise_of_size(70000, 7), 6)};
  std::vector<BuiltMember> descriptors = mixed, zip64 = mixed;
  for (BuiltMember& member : descriptors) member.descriptor = true;
  for (BuiltMember& member : zip64) member.zip64 = true;
  // The last kept entry's comment, just before the copy's end record, reads as a ZIP64 locator.
  std::vector<BuiltMember> locator_like = mixed;
  locator_like[3].comment = std::string("PK\x06\x07", 4) + std::string(16, '\0');
  const std::string comment = "made by hand";
  std::string commented = build_zip(mixed);
  put16(commented, commented.size() - 2, static_cast<std::uint32_t>(comment.size()));
  commented += comment;
  const struct {
    const char* name;
    std::string zip;
  } rows[] = {
      {"stored and deflated", build_zip(mixed)},
      {"data descriptors", build_zip(descriptors)},
      {"ZIP64 central entries", build_zip(zip64)},
      {"bytes before the zip and a comment", "#!/bin/sh\nexit 0\n" + commented},
      {"an entry comment that reads as a ZIP64 locator", build_zip(locator_like)},
  };
  const std::vector<bool> drop = {false, true, false, false, true};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ReadBack read = copied(row.zip, drop);
    EXPECT_EQ(read.names, (std::vector<std::string>{"animals/lion/roar.wav", "lion.uca",
                                                    "animals/lion/empty.txt"}));
    EXPECT_EQ(read.contents,
              (std::vector<std::string>{"RIFF roar", "[Sounds]\nroar = roar\n", ""}));
    const std::vector<std::string> records = records_of(row.zip);
    EXPECT_EQ(read.records, (std::vector<std::string>{records[0], records[2], records[3]}));
    // Of the archive, the first member and the two that follow each other there.
    EXPECT_EQ(std::count_if(pieces_.begin(), pieces_.end(),
                            [](const CopyPiece& piece) { return piece.bytes.empty(); }),
              2);
    // The copy starts at its first local header; the comment stays.
    const std::string out = file_bytes(path("out.ztd"));
    EXPECT_EQ(out.compare(0, 4, "PK\x03\x04"), 0);
    const bool has_comment =
        row.zip.size() >= comment.size() &&
        row.zip.compare(row.zip.size() - comment.size(), comment.size(), comment) == 0;
    EXPECT_EQ(out.size() >= comment.size() &&
                  out.compare(out.size() - comment.size(), comment.size(), comment) == 0,
              has_comment);
    EXPECT_EQ(files(), (std::vector<std::string>{"out.ztd"})) << "no temporary left";
  }
}

TEST_F(CleanedCopyTest, WritesZip64EndRecordsForMoreMembersThanTheClassicOnesCount) {
  std::vector<BuiltMember> many;
  for (int i = 0; i < 70000; ++i) many.push_back(stored_member("m/" + std::to_string(i), "x"));
  std::vector<bool> drop(many.size());
  drop[5] = true;
  const ReadBack read = copied(build_zip(many), drop);
  ASSERT_EQ(read.names.size(), 69999u);
  EXPECT_EQ(read.names[5], "m/6");
  EXPECT_EQ(read.names.back(), "m/69999");
  const std::string out = file_bytes(path("out.ztd"));
  EXPECT_NE(out.rfind("PK\x06\x06"), std::string::npos) << "a ZIP64 end record";
  EXPECT_EQ(get16(out, out.size() - 22 + 10), 0xffff) << "the classic count defers to it";
}

// A member that the copy moves to an offset past 4 GiB (one listed after a larger member that it
// lay before) has that offset in a ZIP64 field, whatever its entry held: the entry, alone in a
// directory with an end record, reads back with the new offset and its own sizes and comment.
TEST(CleanedCopyEntries, TakeTheirNewOffsetInAZip64FieldWhereItNeedsOne) {
  const std::string content = text_of_size(3000, "a");
  BuiltMember classic = deflated_member("a.txt", content, 6);
  classic.comment = "kept";
  BuiltMember zip64 = classic;
  zip64.zip64 = true;
  const auto entry_of = [](const BuiltMember& member) {
    const std::string zip = build_zip({member});
    const std::size_t directory = get32(zip, zip.size() - 22 + 16);
    return zip.substr(directory, zip.size() - 22 - directory);
  };
  // The classic entry, but for its size, which a ZIP64 field holds alone.
  std::string sizes_only = entry_of(classic);
  put32(sizes_only, 24, 0xffffffff);
  std::string field = "\x01\x00\x08\x00"s + std::string(8, '\0');
  put32(field, 4, static_cast<std::uint32_t>(content.size()));
  sizes_only.insert(46 + 5, field);
  put16(sizes_only, 30, static_cast<std::uint32_t>(field.size()));
  const struct {
    const char* name;
    std::string entry;
  } entries[] = {{"a classic entry", entry_of(classic)},
                 {"a ZIP64 entry", entry_of(zip64)},
                 {"a ZIP64 field of the size alone", sizes_only}};
  for (const auto& row : entries) {
    for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{0xfffffffe},
                                       std::uint64_t{0xffffffff}, std::uint64_t{4400} << 20}) {
      SCOPED_TRACE(std::string(row.name) + " at offset " + std::to_string(offset));
      std::string entry = row.entry;
      const bool set = set_entry_offset(entry, offset);
      EXPECT_TRUE(set);
      if (!set) continue;
      std::string zip = entry + std::string(22, '\0');
      put32(zip, entry.size(), 0x06054b50);
      put16(zip, entry.size() + 8, 1);
      put16(zip, entry.size() + 10, 1);
      put32(zip, entry.size() + 12, static_cast<std::uint32_t>(entry.size()));
      Archive archive;
      const ArchiveProblem opened = open_archive_bytes(zip, archive);
      EXPECT_EQ(opened.error, ArchiveError::None) << describe(opened);
      if (opened.error != ArchiveError::None) continue;
      EXPECT_EQ(archive.members[0].local_header_offset, offset);
      EXPECT_EQ(archive.members[0].name, "a.txt");
      EXPECT_EQ(archive.members[0].uncompressed_size, content.size());
      EXPECT_EQ(archive.members[0].compressed_size, classic.data.size());
      EXPECT_EQ(entry.substr(entry.size() - 4), "kept");
    }
  }
}

TEST_F(CleanedCopyTest, LeavesOutEveryMemberAsAnEmptyArchive) {
  const ReadBack read = copied(build_zip({stored_member("Thumbs.db", "x")}), {true});
  EXPECT_TRUE(read.names.empty());
  EXPECT_EQ(file_bytes(path("out.ztd")).size(), 22u);
}

TEST_F(CleanedCopyTest, PacksAFolderWithNamesBelowIt) {
  fs::create_directories(path("lion/animals/lion"));
  std::ofstream(path("lion/lion.uca"), std::ios::binary) << "[Sounds]\nroar = roar\n";
  std::ofstream(path("lion/animals/lion/roar.wav"), std::ios::binary) << text_of_size(3000, "r");
  std::ofstream(path("lion/animals/lion/Thumbs.db"), std::ios::binary) << "cache";
  std::ofstream(path("lion/animals/lion/empty.txt"), std::ios::binary) << "";
  Archive folder;
  ASSERT_EQ(open_archive(path("lion"), folder).error, ArchiveError::None);
  std::vector<bool> drop(folder.members.size());
  for (std::size_t i = 0; i < drop.size(); ++i)
    drop[i] = folder.members[i].name == "animals/lion/Thumbs.db";
  ASSERT_EQ(write_cleaned_copy(folder, drop, {}, {}, {}, path("out.ztd")).failure,
            CopyFailure::None);
  Archive copy;
  ASSERT_EQ(open_archive_file(path("out.ztd"), copy).error, ArchiveError::None);
  const ReadBack read = read_back(file_bytes(path("out.ztd")));
  EXPECT_EQ(read.names, (std::vector<std::string>{"animals/lion/empty.txt", "animals/lion/roar.wav",
                                                  "lion.uca"}));
  EXPECT_EQ(read.contents[1], text_of_size(3000, "r"));
  // Deflated as zip does, but an empty file stored.
  EXPECT_EQ(copy.members[0].method, 0);
  EXPECT_EQ(copy.members[1].method, 8);
  EXPECT_LT(copy.members[1].compressed_size, 3000u);
}

// A copy that does not read back as it was made is no copy, whether written or planned for the
// page: here a central entry's name changed after the archive was opened.
TEST_F(CleanedCopyTest, RefusesACopyThatDoesNotReadBackAsMade) {
  std::string zip = build_zip({stored_member("a.wav", "RIFF"), stored_member("b.wav", "RIFF")});
  Archive archive;
  ASSERT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
  const PassRead pass = pass_read_of(archive);
  zip[archive.members[1].central_offset + 46] = 'c';
  const CopyProblem written =
      write_cleaned_copy(archive, {false, false}, {}, pass.crcs, pass.extents, path("out.ztd"));
  EXPECT_EQ(written.failure, CopyFailure::Check);
  EXPECT_EQ(written.message, "b.wav: not where it was written in the copy");
  std::vector<CopyPiece> pieces;
  const CopyProblem planned = plan_cleaned_copy(archive, {false, false}, {}, pieces);
  EXPECT_EQ(planned.failure, CopyFailure::Check);
  EXPECT_EQ(planned.message, written.message);
  EXPECT_TRUE(files().empty());
}

// A folder's file whose deflate data can reach 4 GiB has a local ZIP64 field from the start,
// its sizes 0xffffffff in the header's own fields; deflate's worst expansion is zlib's own bound
// for the copy's parameters.
TEST(CleanedCopyPackedHeaders, ReserveAZip64FieldWhereTheDataCanReach4GiB) {
  constexpr std::uint64_t k_4gib = std::uint64_t{1} << 32;
  const struct {
    std::uint64_t size;
    bool zip64;
  } rows[] = {{0, false},
              {1000, false},
              {k_4gib - (2 << 20), false},
              {k_4gib - (1 << 20), true},
              {k_4gib - 2, true},
              {k_4gib - 1, true},
              {k_4gib * 5 / 4, true}};
  z_stream stream{};
  ASSERT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    Member member;
    member.name = "animals/lion/roar.wav";
    member.uncompressed_size = row.size;
    const std::string header = packed_local_header(member);
    EXPECT_EQ(get32(header, 0), 0x04034b50u);
    EXPECT_EQ(get16(header, 8), row.size == 0 ? 0 : 8);
    EXPECT_EQ(header.compare(30, member.name.size(), member.name), 0);
    if constexpr (sizeof(uLong) >= 8) {
      EXPECT_EQ(row.zip64, deflateBound(&stream, static_cast<uLong>(row.size)) >= 0xffffffff);
    }
    const std::size_t extra = get16(header, 28);
    ASSERT_EQ(header.size(), 30 + member.name.size() + extra);
    if (!row.zip64) {
      EXPECT_EQ(extra, 0u);
      EXPECT_EQ(get32(header, 22), row.size);
      continue;
    }
    ASSERT_EQ(extra, 20u);
    EXPECT_EQ(get16(header, 4), 45);
    EXPECT_EQ(get32(header, 18), 0xffffffffu);
    EXPECT_EQ(get32(header, 22), 0xffffffffu);
    const std::size_t field = 30 + member.name.size();
    EXPECT_EQ(get16(header, field), 1);
    EXPECT_EQ(get16(header, field + 2), 16);
    EXPECT_EQ(get32(header, field + 4) | std::uint64_t{get32(header, field + 8)} << 32, row.size);
  }
  deflateEnd(&stream);
}

// An archive changed in place since the audit read it, its size the same: the byte of a kept
// member's data that changed is found as it is copied, and there is no copy.
TEST_F(CleanedCopyTest, WritesNothingOfAnArchiveChangedSinceItWasRead) {
  const std::string zip = build_zip({stored_member("a.wav", "RIFF a"),
                                     deflated_member("b.txt", text_of_size(5000, "b"), 6),
                                     stored_member("c.wav", "RIFF c")});
  for (const std::size_t changed : {0, 1, 2}) {
    SCOPED_TRACE(changed);
    std::ofstream(path("in.ztd"), std::ios::binary) << zip;
    Archive archive;
    ASSERT_EQ(open_archive_file(path("in.ztd"), archive).error, ArchiveError::None);
    const PassRead pass = pass_read_of(archive);
    std::string bytes = zip;
    const std::size_t data = archive.members[changed].local_header_offset + 30 +
                             archive.members[changed].name.size() + 3;
    bytes[data] = static_cast<char>(bytes[data] ^ 0x20);
    std::ofstream(path("in.ztd"), std::ios::binary) << bytes;
    const CopyProblem problem = write_cleaned_copy(archive, {false, false, false}, {}, pass.crcs,
                                                   pass.extents, path("out.ztd"));
    EXPECT_EQ(problem.failure, CopyFailure::Read);
    EXPECT_EQ(problem.message,
              archive.members[changed].name + ": its data changed since the audit read it");
    EXPECT_EQ(files(), (std::vector<std::string>{"in.ztd"}));
  }
}

// The same of a local header changed since the audit found its member's extent there: the copy
// takes the extent that the audit found, and the header that no longer ends where the data
// started, or has no signature, gives no copy, whether the member keeps its name or not.
TEST_F(CleanedCopyTest, WritesNothingOfALocalHeaderChangedSinceItWasRead) {
  const std::string zip = build_zip({stored_member("a.wav", "RIFF a"),
                                     deflated_member("b.txt", text_of_size(5000, "b"), 6),
                                     stored_member("c.wav", "RIFF c")});
  const struct {
    const char* what;
    std::size_t field; // in the local header
    char change;       // added to its first byte
  } rows[] = {
      {"its signature", 0, 1}, {"its name's length", 26, 1}, {"its extra field's length", 28, 4}};
  const std::vector<std::string> renamed = {"a.wav", "animals/b.txt", "c.wav"};
  for (const auto& row : rows) {
    for (const bool rename : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (rename ? ", renamed" : ""));
      std::ofstream(path("in.ztd"), std::ios::binary) << zip;
      Archive archive;
      ASSERT_EQ(open_archive_file(path("in.ztd"), archive).error, ArchiveError::None);
      const PassRead pass = pass_read_of(archive);
      std::string bytes = zip;
      const std::size_t at = archive.members[1].local_header_offset + row.field;
      bytes[at] = static_cast<char>(bytes[at] + row.change);
      std::ofstream(path("in.ztd"), std::ios::binary) << bytes;
      const CopyProblem problem = write_cleaned_copy(archive, {false, false, false},
                                                     rename ? renamed : std::vector<std::string>{},
                                                     pass.crcs, pass.extents, path("out.ztd"));
      EXPECT_EQ(problem.failure, CopyFailure::Read);
      EXPECT_EQ(problem.message, "b.txt: its local header changed since the audit read it");
      EXPECT_EQ(files(), (std::vector<std::string>{"in.ztd"}));
    }
  }
}

TEST_F(CleanedCopyTest, WritesNothingWhenAMemberCannotBeCopied) {
  std::string zip = build_zip({stored_member("a.wav", "RIFF"), stored_member("b.wav", "RIFF")});
  Archive archive;
  ASSERT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
  const PassRead pass = pass_read_of(archive);
  // The second local header is no longer where the directory says.
  zip[archive.members[1].local_header_offset] = 'X';
  const CopyProblem damaged =
      write_cleaned_copy(archive, {false, false}, {}, pass.crcs, pass.extents, path("out.ztd"));
  EXPECT_EQ(damaged.failure, CopyFailure::Read);
  EXPECT_NE(damaged.message.find("b.wav"), std::string::npos) << damaged.message;
  const CopyProblem unwritable = write_cleaned_copy(archive, {false, false}, {}, pass.crcs,
                                                    pass.extents, path("missing/out.ztd"));
  EXPECT_EQ(unwritable.failure, CopyFailure::Write);
  EXPECT_TRUE(files().empty());
}

} // namespace
