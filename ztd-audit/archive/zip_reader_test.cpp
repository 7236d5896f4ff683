// The zip reader on archives made by the real zip command in a temporary folder, patched where a
// fault is needed, and on a few built here where zip cannot make them (or not fast enough).
#include "ztd-audit/archive/zip_reader.h"

#include "ztd-audit/archive/test_archive.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace {

using namespace ztd_audit;
using namespace ztd_audit::test_archive;
namespace fs = std::filesystem;

const std::string k_walk = "animals/x/walk.ani";

// Offsets in an archive without a comment: its end record, first central entry, first data.
std::size_t end_record(const std::string& zip) {
  return zip.size() - 22;
}
std::size_t first_central_entry(const std::string& zip) {
  return end_record(zip) - get32(zip, end_record(zip) + 12); // the directory ends at the record
}
std::size_t first_data(const std::string& zip) {
  return 30 + get16(zip, 26) + get16(zip, 28);
}

// The offset of central entry `index` in an archive without a comment.
std::size_t central_entry(const std::string& zip, std::size_t index) {
  std::size_t at = first_central_entry(zip);
  for (std::size_t i = 0; i < index; ++i)
    at += 46 + get16(zip, at + 28) + get16(zip, at + 30) + get16(zip, at + 32);
  return at;
}

// Removes `count` bytes at `at`, before the central directory of an archive without a comment,
// and moves the offsets that pointed past them (not one of 0xffffffff, which is elsewhere).
void erase_bytes(std::string& zip, std::size_t at, std::size_t count) {
  const std::size_t entries = get16(zip, end_record(zip) + 10);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = central_entry(zip, i);
    const std::uint32_t offset = get32(zip, entry + 42);
    if (offset != 0xffffffff && offset > at) put32(zip, entry + 42, offset - count);
  }
  const std::uint32_t directory = get32(zip, end_record(zip) + 16);
  if (directory != 0xffffffff) put32(zip, end_record(zip) + 16, directory - count);
  zip.erase(at, count);
}

// What a read gave: the problem, the content and the largest chunk handed over.
struct ReadResult final : ChunkSink {
  ArchiveProblem problem;
  std::string content;
  std::size_t largest_chunk = 0;
  bool take(const char* data, std::size_t size) override {
    content.append(data, size);
    largest_chunk = std::max(largest_chunk, size);
    return true;
  }
};

// Reads member `index` through a handle of its own that inflates members of up to
// `whole_limit` bytes in one call (0: every member that has data streams).
ReadResult read_whole(const Archive& archive, std::size_t index,
                      std::uint64_t whole_limit = k_whole_member_limit) {
  ReadResult result;
  ArchiveFile handle;
  handle.whole_member_limit = whole_limit;
  result.problem = read_member(archive, handle, index, result);
  return result;
}

// Counts the bytes handed over.
struct ByteCount final : ChunkSink {
  std::uint64_t bytes = 0;
  bool take(const char*, std::size_t size) override {
    bytes += size;
    return true;
  }
};

// Both ways of reading a deflated member: in one call where it fits, and streaming.
const std::uint64_t k_both_ways[] = {k_whole_member_limit, 0};

std::vector<std::string> names_of(const Archive& archive) {
  std::vector<std::string> names;
  for (const Member& member : archive.members) names.push_back(member.name);
  return names;
}

// Each test works in a fresh temporary folder of its own.
class ZipReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zip_reader_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write_file(const std::string& name, const std::string& content) const {
    fs::create_directories(fs::path(path(name)).parent_path());
    std::ofstream(path(name), std::ios::binary) << content;
  }
  std::string read_file(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs `command` in the test's folder with standard input closed, so nothing can prompt.
  bool sh(const std::string& command) const {
    const std::string line = "cd '" + dir_ + "' && { " + command + " ; } <&-";
    const int status = std::system(line.c_str());
    EXPECT_EQ(status, 0) << command;
    return status == 0;
  }
  std::string dir_;
};

TEST_F(ZipReaderTest, StoredAndDeflatedMembersReadBackInDirectoryOrder) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"z.txt", text_of_size(200000, "z")},    {k_walk, text_of_size(5000, "walk")},
      {"noise.bin", noise_of_size(150000, 7)}, {"empty", ""},
      {"a b/-odd name.wav", "RIFF"},
  };
  std::string list;
  for (const auto& [name, content] : files) {
    write_file(name, content);
    list += " '" + name + "'";
  }
  ASSERT_TRUE(sh("touch -d '2021-03-04 05:06:08' z.txt && chmod 444 z.txt"));
  ASSERT_TRUE(sh("zip -q -0 stored.zip" + list + " && zip -q -n .bin deflated.zip" + list));
  const std::string deflated_bytes = read_file("deflated.zip");
  for (const std::string zip : {"stored.zip", "deflated.zip", "deflated.zip in memory"}) {
    SCOPED_TRACE(zip);
    Archive archive;
    const ArchiveProblem opened = zip == std::string("deflated.zip in memory")
                                      ? open_archive_bytes(deflated_bytes, archive)
                                      : open_archive_file(path(zip), archive);
    ASSERT_EQ(opened.error, ArchiveError::None) << describe(opened);
    ASSERT_EQ(archive.members.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      const Member& member = archive.members[i];
      EXPECT_EQ(member.name, files[i].first);
      EXPECT_EQ(member.uncompressed_size, files[i].second.size());
      // zip deflates the text and stores the noise (-n .bin) and what is too small to shrink.
      const bool compresses = zip != std::string("stored.zip") && i < 2;
      EXPECT_EQ(member.method, compresses ? 8 : 0) << member.name;
      EXPECT_EQ(member.compressed_size < member.uncompressed_size, compresses) << member.name;
      const ReadResult read = read_whole(archive, i);
      EXPECT_EQ(read.problem.error, ArchiveError::None) << describe(read.problem);
      EXPECT_TRUE(read.content == files[i].second) << member.name;
      EXPECT_LE(read.largest_chunk, k_chunk_size);
    }
    EXPECT_EQ(archive.members[0].dos_date, (41 << 9) | (3 << 5) | 4);
    EXPECT_EQ(archive.members[0].dos_time, (5 << 11) | (6 << 5) | 4);
    EXPECT_EQ(archive.members[0].version_made_by, 0x031e);                 // Unix, zip 3.0
    EXPECT_EQ(archive.members[0].external_attributes, 0100444u << 16 | 1); // mode; read-only
  }
}

TEST_F(ZipReaderTest, AnArchiveWithNoMembersIsTheEndRecordAlone) {
  write_file("a", "a");
  ASSERT_TRUE(sh("zip -q empty.zip a && zip -q -d empty.zip a"));
  const std::string bytes = read_file("empty.zip");
  ASSERT_EQ(bytes.size(), 22u);
  Archive archive;
  const ArchiveProblem opened = open_archive_file(path("empty.zip"), archive);
  EXPECT_EQ(opened.error, ArchiveError::None) << describe(opened);
  EXPECT_TRUE(archive.members.empty());
}

// A comment follows the end record; one that holds the record's signature must not be taken
// for it, whether the false record's comment length runs past the file or stops short of it.
TEST_F(ZipReaderTest, CommentsAfterTheEndRecordAreSkipped) {
  write_file(k_walk, text_of_size(3000, "walk"));
  const std::string comments[] = {
      "a plain comment",
      "see PK\\005\\006 and more",
      "see PK\\005\\006" + std::string(16, 'x') + "\\001\\001" + std::string(300, 'y'),
  };
  for (const std::string& comment : comments) {
    SCOPED_TRACE(comment);
    ASSERT_TRUE(sh("rm -f c.zip && zip -q c.zip " + k_walk + " && printf '" + comment +
                   "' | zip -q -z c.zip"));
    Archive archive;
    const ArchiveProblem opened = open_archive_file(path("c.zip"), archive);
    ASSERT_EQ(opened.error, ArchiveError::None) << describe(opened);
    ASSERT_EQ(names_of(archive), std::vector<std::string>{k_walk});
    const ReadResult read = read_whole(archive, 0);
    EXPECT_EQ(read.problem.error, ArchiveError::None) << describe(read.problem);
    EXPECT_TRUE(read.content == text_of_size(3000, "walk"));
  }
}

// ZIP64 records, data descriptors and bytes before the zip, alone and together: each archive
// holds the same two members.
TEST_F(ZipReaderTest, Zip64DataDescriptorsAndBytesBeforeTheZip) {
  const std::string first = text_of_size(100000, "first");
  const std::string second = noise_of_size(70000, 3);
  write_file("first.txt", first);
  write_file("second.bin", second);
  write_file("stub", std::string(1000, '#'));
  struct Case {
    std::string name;
    std::string commands; // make out.zip
    std::int64_t shift;
    bool descriptors;
  };
  const std::string both = " first.txt second.bin";
  const Case cases[] = {
      {"zip64", "zip -q -fz out.zip" + both, 0, false},
      {"to a pipe", "zip -q -" + both + " | cat > out.zip", 0, true},
      {"stub before, offsets not adjusted", "zip -q a.zip" + both + " && cat stub a.zip > out.zip",
       1000, false},
      {"stub before, offsets adjusted by zip -A",
       "zip -q a.zip" + both + " && cat stub a.zip > out.zip && zip -q -A out.zip", 0, false},
      {"zip64 after a stub", "zip -q -fz a.zip" + both + " && cat stub a.zip > out.zip", 1000,
       false},
      // zip writes no ZIP64 end record here, only a directory offset of 0xffffffff.
      {"zip64 to a pipe", "zip -q -fz -" + both + " | cat > out.zip", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sh("rm -f a.zip out.zip && " + c.commands));
    Archive archive;
    const ArchiveProblem opened = open_archive_file(path("out.zip"), archive);
    ASSERT_EQ(opened.error, ArchiveError::None) << describe(opened);
    EXPECT_EQ(archive.shift, c.shift);
    ASSERT_EQ(names_of(archive), (std::vector<std::string>{"first.txt", "second.bin"}));
    EXPECT_EQ(archive.members[0].local_header_offset,
              c.name.find("stub") != std::string::npos ? 1000u : 0u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ((archive.members[i].flags & 8) != 0, c.descriptors);
      const ReadResult read = read_whole(archive, i);
      EXPECT_EQ(read.problem.error, ArchiveError::None) << describe(read.problem);
      EXPECT_TRUE(read.content == (i == 0 ? first : second));
    }
  }
}

// zip's ZIP64 form keeps the first member's offset in the extra field; sizes get there only
// past 4 GiB, so an archive built here has them too. zip reading standard input names its
// member "-".
TEST_F(ZipReaderTest, Zip64ExtraFieldsAndTheStandardInputMember) {
  write_file("a.txt", text_of_size(5000, "a"));
  write_file("b.txt", text_of_size(7000, "b"));
  ASSERT_TRUE(sh("zip -q -fz z.zip a.txt b.txt && cat b.txt | zip -q - - | cat > dash.zip"));
  const std::string z = read_file("z.zip");
  int in_extra = 0; // central fields of 0xffffffff: the uncompressed size, or the offset
  for (std::size_t entry = z.find("PK\1\2"); entry != std::string::npos;
       entry = z.find("PK\1\2", entry + 1)) {
    in_extra += get32(z, entry + 24) == 0xffffffff;
    in_extra += get32(z, entry + 42) == 0xffffffff;
  }
  EXPECT_GT(in_extra, 0);
  Archive archive;
  ASSERT_EQ(open_archive_bytes(z, archive).error, ArchiveError::None);
  ASSERT_EQ(names_of(archive), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(archive.members[0].local_header_offset, 0u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string expected = i == 0 ? text_of_size(5000, "a") : text_of_size(7000, "b");
    EXPECT_EQ(archive.members[i].uncompressed_size, expected.size());
    EXPECT_TRUE(read_whole(archive, i).content == expected);
  }

  BuiltMember big = stored_member("big", text_of_size(3000, "big"));
  big.zip64 = true;
  const std::string built = build_zip({stored_member("small", "s"), big});
  ASSERT_EQ(open_archive_bytes(built, archive).error, ArchiveError::None);
  ASSERT_EQ(archive.members.size(), 2u);
  EXPECT_EQ(archive.members[1].uncompressed_size, 3000u);
  EXPECT_EQ(archive.members[1].compressed_size, 3000u);
  EXPECT_EQ(archive.members[1].local_header_offset, 36u);
  EXPECT_TRUE(read_whole(archive, 1).content == big.data);

  ASSERT_EQ(open_archive_file(path("dash.zip"), archive).error, ArchiveError::None);
  ASSERT_EQ(names_of(archive), std::vector<std::string>{"-"});
  EXPECT_NE(archive.members[0].flags & 8, 0);
  const ReadResult read = read_whole(archive, 0);
  EXPECT_EQ(read.problem.error, ArchiveError::None) << describe(read.problem);
  EXPECT_TRUE(read.content == text_of_size(7000, "b"));
}

// A file system keeps no path this long, so zip cannot make this archive.
TEST_F(ZipReaderTest, AMemberNameOfSeveralKibibytes) {
  std::string name;
  while (name.size() < 5 * 1024) name += "animals/" + std::string(100, 'n') + "/";
  name += "walk.ani";
  const std::string zip = build_zip({stored_member("short", "s"), stored_member(name, "long")});
  write_file("long.zip", zip);
  Archive archive;
  ASSERT_EQ(open_archive_file(path("long.zip"), archive).error, ArchiveError::None);
  ASSERT_EQ(names_of(archive), (std::vector<std::string>{"short", name}));
  const ReadResult read = read_whole(archive, 1);
  EXPECT_EQ(read.problem.error, ArchiveError::None) << describe(read.problem);
  EXPECT_EQ(read.content, "long");
}

// Each fault gives its own error, at opening or at reading the member, with a message that
// names the member and what is wrong; the same from a file and from memory.
TEST_F(ZipReaderTest, EachFaultHasItsOwnError) {
  write_file(k_walk, text_of_size(20000, "walk"));
  ASSERT_TRUE(sh("zip -q -0 stored.zip " + k_walk + " && zip -q -9 deflated.zip " + k_walk +
                 " && zip -q -P secret encrypted.zip " + k_walk));
  const std::string stored = read_file("stored.zip");
  const std::string deflated = read_file("deflated.zip");
  const std::string encrypted = read_file("encrypted.zip");
  struct Case {
    std::string name;
    const std::string& base;
    std::function<void(std::string&)> patch;
    ArchiveError error;
    bool when_opening;
    std::string message; // what describe() says starts with this
  };
  const std::string member = k_walk + ": ";
  const Case cases[] = {
      {"encrypted", encrypted, [](std::string&) {}, ArchiveError::Encrypted, false,
       member + "encrypted"},
      {"method 12 in both headers", stored,
       [](std::string& z) {
         put16(z, 8, 12);
         put16(z, first_central_entry(z) + 10, 12);
       },
       ArchiveError::UnsupportedMethod, false,
       member + "unsupported compression method (method 12)"},
      {"bad local signature", stored, [](std::string& z) { z[2] = 'X'; },
       ArchiveError::BadLocalHeader, false, member + "bad local header"},
      {"local header offset past the end", stored,
       [](std::string& z) { put32(z, first_central_entry(z) + 42, 0x10000000); },
       ArchiveError::OutOfRange, false, member + "offset or size past the end"},
      {"compressed size past the end", deflated,
       [](std::string& z) { put32(z, first_central_entry(z) + 20, 0x10000000); },
       ArchiveError::OutOfRange, false, member + "offset or size past the end"},
      {"cut in the member's data", deflated, [](std::string& z) { z.resize(first_data(z) + 100); },
       ArchiveError::Truncated, true, "truncated"},
      {"cut in the central directory", stored,
       [](std::string& z) { z.resize(first_central_entry(z) + 30); }, ArchiveError::Truncated, true,
       "truncated"},
      {"deflate data shorter than its stream", deflated,
       [](std::string& z) {
         const std::size_t entry = first_central_entry(z);
         put32(z, entry + 20, get32(z, entry + 20) / 2);
       },
       ArchiveError::Truncated, false, member + "truncated"},
      {"a stored byte flipped", stored, [](std::string& z) { z[first_data(z) + 500] ^= 0x20; },
       ArchiveError::CrcMismatch, false, member + "CRC-32 mismatch"},
      {"inflates past the directory's size", deflated,
       [](std::string& z) {
         const std::size_t entry = first_central_entry(z);
         put32(z, entry + 24, get32(z, entry + 24) - 1);
       },
       ArchiveError::SizeMismatch, false, member + "size differs"},
      {"inflates short of the directory's size", deflated,
       [](std::string& z) {
         const std::size_t entry = first_central_entry(z);
         put32(z, entry + 24, get32(z, entry + 24) + 1);
       },
       ArchiveError::SizeMismatch, false, member + "size differs"},
      {"stored sizes that differ", stored,
       [](std::string& z) {
         const std::size_t entry = first_central_entry(z);
         put32(z, entry + 24, get32(z, entry + 24) + 1);
       },
       ArchiveError::SizeMismatch, false, member + "size differs"},
      {"invalid deflate block type", deflated, [](std::string& z) { z[first_data(z)] = '\xff'; },
       ArchiveError::BadData, false, member + "bad deflate data"},
      {"central entry without signature", stored,
       [](std::string& z) { z[first_central_entry(z) + 1] = 'X'; }, ArchiveError::BadDirectory,
       true, "bad central directory"},
      {"more entries than the directory holds", stored,
       [](std::string& z) {
         put16(z, end_record(z) + 8, 50);
         put16(z, end_record(z) + 10, 50);
       },
       ArchiveError::BadDirectory, true, "bad central directory"},
      {"no entries in a directory that holds one", stored,
       [](std::string& z) {
         put16(z, end_record(z) + 8, 0);
         put16(z, end_record(z) + 10, 0);
       },
       ArchiveError::BadDirectory, true, "bad central directory"},
      {"directory larger than what precedes the end record", stored,
       [](std::string& z) { put32(z, end_record(z) + 12, 0x10000000); }, ArchiveError::BadDirectory,
       true, "bad central directory"},
      {"text", stored, [](std::string& z) { z = text_of_size(5000, "not a zip"); },
       ArchiveError::NotAZip, true, "not a zip archive"},
      {"empty file", stored, [](std::string& z) { z.clear(); }, ArchiveError::Empty, true,
       "the file is empty"},
      // Told by their first bytes, the rest of the file being anything.
      {"RAR archive", stored, [](std::string& z) { z = "Rar!\x1a\x07\x01" + z.substr(0, 40); },
       ArchiveError::OtherArchive, true, "this is a RAR archive, and the game reads only zip"},
      {"7z archive", stored,
       [](std::string& z) { z = "7z\xbc\xaf\x27\x1c" + text_of_size(100, "x"); },
       ArchiveError::OtherArchive, true, "this is a 7z archive"},
      {"gzip file", stored, [](std::string& z) { z = "\x1f\x8b"; }, ArchiveError::OtherArchive,
       true, "this is a gzip file"},
      {"the first byte of a gzip signature", stored, [](std::string& z) { z = "\x1f"; },
       ArchiveError::NotAZip, true, "not a zip archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.base;
    c.patch(bytes);
    write_file("patched.zip", bytes);
    for (const bool from_file : {true, false}) {
      Archive archive;
      const ArchiveProblem opened = from_file ? open_archive_file(path("patched.zip"), archive)
                                              : open_archive_bytes(bytes, archive);
      if (c.when_opening) {
        EXPECT_EQ(opened.error, c.error) << describe(opened);
        EXPECT_EQ(describe(opened).rfind(c.message, 0), 0u) << describe(opened);
        continue;
      }
      ASSERT_EQ(opened.error, ArchiveError::None) << describe(opened);
      ASSERT_EQ(archive.members.size(), 1u);
      for (const std::uint64_t whole_limit : k_both_ways) {
        const ReadResult read = read_whole(archive, 0, whole_limit);
        EXPECT_EQ(read.problem.error, c.error) << describe(read.problem);
        EXPECT_EQ(describe(read.problem).rfind(c.message, 0), 0u) << describe(read.problem);
        // Never a byte past the directory's size, whatever the data holds.
        EXPECT_LE(read.content.size(), archive.members[0].uncompressed_size);
      }
    }
  }
  Archive archive;
  const ArchiveProblem missing = open_archive_file(path("missing.zip"), archive);
  EXPECT_EQ(missing.error, ArchiveError::CannotOpen);
  EXPECT_EQ(describe(missing), "cannot be opened (No such file or directory)");
  EXPECT_EQ(open_archive_file(dir_, archive).error, ArchiveError::CannotOpen);
}

// The classic end record counts 16 bits: a writer without ZIP64 lets the count of 65,536
// entries or more wrap, and unzip reads on to the directory's end. Any other count that differs
// from the entries held is refused, as unzip flags it.
TEST_F(ZipReaderTest, AClassicCountThatWrappedIsReadOn) {
  std::vector<BuiltMember> many;
  for (int i = 0; i < 65537; ++i) many.push_back(stored_member("m/" + std::to_string(i), "x"));
  std::string wrapped = build_zip(many);
  const std::size_t zip64_records = 56 + 20;
  wrapped.erase(wrapped.size() - 22 - zip64_records, zip64_records);
  put16(wrapped, wrapped.size() - 22 + 8, 1);
  put16(wrapped, wrapped.size() - 22 + 10, 1);
  Archive archive;
  ASSERT_EQ(open_archive_bytes(wrapped, archive).error, ArchiveError::None);
  ASSERT_EQ(archive.members.size(), 65537u);
  EXPECT_EQ(archive.members.back().name, "m/65536");
  EXPECT_EQ(read_whole(archive, 65536).content, "x");

  std::string two = build_zip({stored_member("a.wav", "RIFF"), stored_member("b.wav", "RIFF")});
  put16(two, two.size() - 22 + 8, 1);
  put16(two, two.size() - 22 + 10, 1);
  const ArchiveProblem miscounted = open_archive_bytes(two, archive);
  EXPECT_EQ(miscounted.error, ArchiveError::BadDirectory);
  EXPECT_EQ(describe(miscounted),
            "bad central directory (the end record counts 1 entry, the central directory holds 2)");
}

// A deflated member whose content and data fit the handle's limit is inflated in one call; any
// other streams, and so does one that the call cannot read exactly as the directory says. The
// reader gives what streaming gives: the same problem, message and content, from a file and
// from memory. A lenient member reads only in one call, which shows where the limit lies.
TEST_F(ZipReaderTest, MembersThatFitAreInflatedInOneCallAndReadAsStreamedOnes) {
  if (!inflates_members_whole()) GTEST_SKIP() << "this build streams every member";
  constexpr std::size_t k_limit = 3 * k_chunk_size + 100;
  const std::string text = text_of_size(k_limit + 1, "t");
  const auto text_member = [&text](std::size_t size) {
    return deflated_member("t", text.substr(0, size), 6);
  };
  const auto changed = [](BuiltMember member, const std::function<void(BuiltMember&)>& change) {
    change(member);
    return member;
  };
  const auto trailing = [](std::size_t count) {
    return [count](BuiltMember& m) { m.data += noise_of_size(count, 9); };
  };
  struct Case {
    std::string name;
    BuiltMember member;
    ArchiveError error;
    bool lenient_in_one_call = false; // read in one call; streaming refuses it as bad data
  };
  const Case cases[] = {
      {"stored, at the limit", stored_member("s", text.substr(0, k_limit)), ArchiveError::None},
      {"one byte under the limit", text_member(k_limit - 1), ArchiveError::None},
      {"at the limit", text_member(k_limit), ArchiveError::None},
      {"one byte over the limit", text_member(k_limit + 1), ArchiveError::None},
      {"empty", text_member(0), ArchiveError::None},
      {"bytes after the stream", changed(text_member(k_limit), trailing(100)), ArchiveError::None},
      {"stated size one byte short",
       changed(text_member(k_limit), [](BuiltMember& m) { --m.size; }), ArchiveError::SizeMismatch},
      {"stated size one byte long", changed(text_member(5000), [](BuiltMember& m) { ++m.size; }),
       ArchiveError::SizeMismatch},
      {"stated size twice the content",
       changed(text_member(5000), [](BuiltMember& m) { m.size *= 2; }), ArchiveError::SizeMismatch},
      {"stated size 0", changed(text_member(5000), [](BuiltMember& m) { m.size = 0; }),
       ArchiveError::SizeMismatch},
      {"CRC-32 differs", changed(text_member(k_limit), [](BuiltMember& m) { m.crc ^= 1; }),
       ArchiveError::CrcMismatch},
      {"invalid block type", changed(text_member(5000), [](BuiltMember& m) { m.data[0] = '\xff'; }),
       ArchiveError::BadData},
      {"a byte of the data changed, which changes a literal",
       changed(text_member(k_limit), [](BuiltMember& m) { m.data[m.data.size() / 2] ^= 0x10; }),
       ArchiveError::CrcMismatch},
      {"data cut before the stream ends",
       changed(text_member(k_limit), [](BuiltMember& m) { m.data.resize(m.data.size() / 2); }),
       ArchiveError::Truncated},
      {"lenient, at the limit", lenient_member("l", k_limit), ArchiveError::None, true},
      {"lenient, one byte over the limit", lenient_member("l", k_limit + 1), ArchiveError::BadData},
      {"lenient, data over the limit", changed(lenient_member("l", 5000), trailing(k_limit)),
       ArchiveError::BadData},
      {"lenient, stated size one byte long",
       changed(lenient_member("l", 5000), [](BuiltMember& m) { ++m.size; }), ArchiveError::BadData},
      {"lenient, CRC-32 differs",
       changed(lenient_member("l", 5000), [](BuiltMember& m) { m.crc ^= 1; }),
       ArchiveError::BadData},
  };
  std::vector<BuiltMember> members;
  for (const Case& c : cases) members.push_back(c.member);
  const std::string bytes = build_zip(members);
  write_file("fit.zip", bytes);
  for (const bool from_file : {true, false}) {
    Archive archive;
    ASSERT_EQ((from_file ? open_archive_file(path("fit.zip"), archive)
                         : open_archive_bytes(bytes, archive))
                  .error,
              ArchiveError::None);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].name + (from_file ? ", from a file" : ", from memory"));
      const ReadResult whole = read_whole(archive, i, k_limit);
      const ReadResult streamed = read_whole(archive, i, 0);
      EXPECT_EQ(whole.problem.error, cases[i].error) << describe(whole.problem);
      EXPECT_LE(whole.largest_chunk, k_chunk_size);
      EXPECT_LE(whole.content.size(), cases[i].member.size);
      if (cases[i].error == ArchiveError::None) {
        EXPECT_TRUE(whole.content == text.substr(0, cases[i].member.size) ||
                    whole.content == std::string(cases[i].member.size, 'a'));
      }
      if (cases[i].lenient_in_one_call) {
        EXPECT_EQ(streamed.problem.error, ArchiveError::BadData) << describe(streamed.problem);
        continue;
      }
      EXPECT_EQ(describe(whole.problem), describe(streamed.problem));
      EXPECT_TRUE(whole.content == streamed.content);
    }
  }
}

// The default limit is 64 MiB: a lenient member of that size reads, one a byte larger streams.
TEST_F(ZipReaderTest, MembersOfUpTo64MiBAreInflatedInOneCall) {
  if (!inflates_members_whole()) GTEST_SKIP() << "this build streams every member";
  const std::string zip =
      build_zip({lenient_member("fits", 64 << 20), lenient_member("streams", (64 << 20) + 1)});
  Archive archive;
  ASSERT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
  ByteCount count;
  const ArchiveProblem fits = read_member(archive, 0, count);
  EXPECT_EQ(fits.error, ArchiveError::None) << describe(fits);
  EXPECT_EQ(count.bytes, 64u << 20);
  const ArchiveProblem streams = read_member(archive, 1, count);
  EXPECT_EQ(streams.error, ArchiveError::BadData) << describe(streams);
  EXPECT_EQ(describe(streams), "streams: bad deflate data (invalid literal/length code)");
}

// A member's local header, name, extra field and data must lie before the next member's local
// header and before the central directory. What the central directory shows is refused when
// the archive is opened; what only the local header shows (the name and extra lengths), when
// the member is read, before it is inflated. The same with bytes before the zip.
TEST_F(ZipReaderTest, MembersWhoseLocalDataOverlapAreRefused) {
  const std::string base = build_zip({deflated_member("a.txt", text_of_size(5000, "a"), 6),
                                      stored_member("b.wav", "RIFF" + std::string(300, 'b')),
                                      stored_member("c.ani", "dir1 = lion\n")});
  const auto local_header = [](const std::string& z, std::size_t index) {
    return static_cast<std::size_t>(get32(z, central_entry(z, index) + 42));
  };
  struct Case {
    std::string name;
    std::function<void(std::string&)> patch;
    std::size_t failing; // the member whose read is refused; SIZE_MAX: opening is refused
    std::string message; // describe() of the refusal
  };
  const Case cases[] = {
      {"two entries share one local header",
       [](std::string& z) { put32(z, central_entry(z, 1) + 42, 0); }, SIZE_MAX,
       "a.txt: overlapping data (it shares its local header at offset "},
      {"an entry's local header inside another's data",
       [](std::string& z) { put32(z, central_entry(z, 1) + 42, 40); }, SIZE_MAX,
       "a.txt: overlapping data (its local header at offset "},
      {"the last member's data runs into the central directory",
       [](std::string& z) {
         const std::size_t entry = central_entry(z, 2);
         put32(z, entry + 20, get32(z, entry + 20) + 10);
       },
       SIZE_MAX, "c.ani: overlapping data (its local header at offset "},
      {"a local extra field pushes the data into the next member",
       [](std::string& z) { put16(z, 28, 8); }, 0,
       "a.txt: overlapping data (its data ends at offset "},
      {"a local extra field pushes the data into the central directory",
       [&local_header](std::string& z) { put16(z, local_header(z, 2) + 28, 8); }, 2,
       "c.ani: overlapping data (its data ends at offset "},
  };
  const std::string others[] = {"b.wav", "b.wav", "central directory", "b.wav",
                                "central directory"};
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    for (const std::string stub : {"", "#!/bin/sh\nexit 0\n"}) {
      SCOPED_TRACE(cases[c].name + (stub.empty() ? "" : ", after a stub"));
      std::string bytes = base;
      cases[c].patch(bytes);
      bytes = stub + bytes;
      Archive archive;
      const ArchiveProblem opened = open_archive_bytes(bytes, archive);
      if (cases[c].failing == SIZE_MAX) {
        EXPECT_EQ(opened.error, ArchiveError::Overlapping) << describe(opened);
        EXPECT_EQ(describe(opened).rfind(cases[c].message, 0), 0u) << describe(opened);
        EXPECT_NE(describe(opened).find(others[c]), std::string::npos) << describe(opened);
        continue;
      }
      ASSERT_EQ(opened.error, ArchiveError::None) << describe(opened);
      for (std::size_t i = 0; i < archive.members.size(); ++i) {
        const ReadResult read = read_whole(archive, i);
        if (i != cases[c].failing) {
          EXPECT_EQ(read.problem.error, ArchiveError::None) << describe(read.problem);
          continue;
        }
        EXPECT_EQ(read.problem.error, ArchiveError::Overlapping) << describe(read.problem);
        EXPECT_EQ(describe(read.problem).rfind(cases[c].message, 0), 0u) << describe(read.problem);
        EXPECT_NE(describe(read.problem).find(others[c]), std::string::npos);
        EXPECT_EQ(read.content, "");
      }
    }
  }
}

// A data descriptor ends its member: as for unzip -t, the next member may not start inside it,
// whether it has its signature (16 bytes), lacks it (12) or holds ZIP64 sizes (24).
TEST_F(ZipReaderTest, ADataDescriptorIsPartOfItsMember) {
  write_file("a.txt", text_of_size(3000, "a"));
  write_file("b.txt", text_of_size(2000, "b"));
  ASSERT_TRUE(sh("zip -q - a.txt b.txt | cat > plain.zip && zip -q -fz - a.txt b.txt | cat > "
                 "zip64.zip"));
  struct Case {
    std::string name;
    std::string zip;
    std::size_t descriptor; // its size in the archive
    std::size_t erase_at;   // bytes erased at this offset of the first descriptor
    std::size_t erase;
    bool refused;
  };
  const Case cases[] = {
      {"whole", "plain.zip", 16, 0, 0, false},
      {"without its signature", "plain.zip", 16, 0, 4, false},
      {"the next member a byte inside it", "plain.zip", 16, 15, 1, true},
      {"the next member inside it, without a signature", "plain.zip", 16, 0, 5, true},
      {"ZIP64, whole", "zip64.zip", 24, 0, 0, false},
      {"ZIP64, the next member a byte inside it", "zip64.zip", 24, 23, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = read_file(c.zip);
    const std::size_t second = get32(bytes, central_entry(bytes, 1) + 42);
    const std::size_t descriptor = second - c.descriptor;
    ASSERT_EQ(get32(bytes, descriptor), 0x08074b50u);
    if (c.erase > 0) erase_bytes(bytes, descriptor + c.erase_at, c.erase);
    Archive archive;
    ASSERT_EQ(open_archive_bytes(bytes, archive).error, ArchiveError::None);
    ASSERT_EQ(names_of(archive), (std::vector<std::string>{"a.txt", "b.txt"}));
    const ReadResult first = read_whole(archive, 0);
    EXPECT_EQ(first.problem.error, c.refused ? ArchiveError::Overlapping : ArchiveError::None)
        << describe(first.problem);
    if (c.refused) {
      EXPECT_EQ(describe(first.problem)
                    .rfind("a.txt: overlapping data (its data and data "
                           "descriptor end at offset ",
                           0),
                0u)
          << describe(first.problem);
    }
    const ReadResult second_read = read_whole(archive, 1);
    EXPECT_EQ(second_read.problem.error, ArchiveError::None) << describe(second_read.problem);
    EXPECT_TRUE(second_read.content == text_of_size(2000, "b"));
  }
}

// Writers differ on whether a local ZIP64 field means a descriptor of 8-byte sizes: each
// descriptor is measured whole to what follows it, with or without its signature, the local
// field, and a member or the central directory after it.
TEST(ZipReaderDescriptors, AreMeasuredToWhatFollowsThem) {
  for (const bool wide : {false, true}) {
    for (const bool signature : {true, false}) {
      for (const bool local_zip64 : {false, true}) {
        for (const bool last : {false, true}) {
          SCOPED_TRACE(std::string(wide ? "8-byte sizes" : "4-byte sizes") +
                       (signature ? ", a signature" : ", no signature") +
                       (local_zip64 ? ", a local ZIP64 field" : "") +
                       (last ? ", then the central directory" : ", then a member"));
          BuiltMember member = deflated_member("a.txt", text_of_size(3000, "a"), 6);
          member.descriptor = true;
          member.wide_descriptor = wide;
          member.descriptor_signature = signature;
          member.local_zip64 = local_zip64;
          std::vector<BuiltMember> members = {member};
          if (!last) members.insert(members.begin() + 1, stored_member("b.txt", "bee"));
          const std::string zip = build_zip(members);
          Archive archive;
          ASSERT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
          ArchiveFile handle;
          ASSERT_EQ(open_archive_handle(archive, handle).error, ArchiveError::None);
          MemberExtent extent;
          const ArchiveProblem measured = member_extent(archive, handle, 0, extent);
          EXPECT_EQ(measured.error, ArchiveError::None) << describe(measured);
          if (measured.error != ArchiveError::None) continue;
          EXPECT_EQ(extent.end - extent.data - member.data.size(),
                    (signature ? 4u : 0u) + (wide ? 20u : 12u));
          EXPECT_EQ(extent.end,
                    last ? archive.directory_offset : archive.members[1].local_header_offset);
          EXPECT_EQ(read_whole(archive, 0).content, text_of_size(3000, "a"));
        }
      }
    }
  }
}

// Counts the chunks handed over, and stops the read at the first.
struct StopAtOnce final : ChunkSink {
  int chunks = 0;
  bool take(const char*, std::size_t) override {
    ++chunks;
    return false;
  }
};

TEST_F(ZipReaderTest, ASinkThatReturnsFalseStopsTheRead) {
  write_file(k_walk, text_of_size(300000, "walk"));
  ASSERT_TRUE(sh("zip -q -0 s.zip " + k_walk + " && zip -q d.zip " + k_walk));
  for (const std::string zip : {"s.zip", "d.zip"}) {
    Archive archive;
    ASSERT_EQ(open_archive_file(path(zip), archive).error, ArchiveError::None);
    for (const std::uint64_t whole_limit : k_both_ways) {
      ArchiveFile handle;
      handle.whole_member_limit = whole_limit;
      StopAtOnce stop;
      const ArchiveProblem stopped = read_member(archive, handle, 0, stop);
      EXPECT_EQ(stopped.error, ArchiveError::SinkStopped) << zip;
      EXPECT_EQ(stopped.member, k_walk);
      EXPECT_EQ(stop.chunks, 1) << zip;
    }
  }
}

// When its input runs out, inflate may still hold output, mostly the rest of a long match: a
// member a little longer than a whole number of chunks, at any level, often ends that way just
// after a full chunk of output. Each reads whole with its CRC-32, in one call and streaming; the
// same stream without its last byte is truncated.
TEST_F(ZipReaderTest, MembersJustPastAWholeNumberOfChunksInflateWhole) {
  struct Kind {
    std::string name;
    std::string source; // each member is a prefix of it
    int most_chunks;
    std::vector<std::size_t> extras; // bytes past the whole chunks
  };
  const std::size_t longest = 26 * k_chunk_size + 155;
  const Kind kinds[] = {
      {"zeros", std::string(longest, '\0'), 26, {1, 100, 155}},
      {"text", text_of_size(8 * k_chunk_size + 7, "t"), 8, {1, 2, 7}},
      {"noise", noise_of_size(3 * k_chunk_size + 155, 5), 3, {1, 155}},
  };
  std::vector<BuiltMember> members;
  for (const Kind& kind : kinds) {
    for (const int level : {1, 6, 9}) {
      for (int chunks = 1; chunks <= kind.most_chunks; ++chunks) {
        for (const std::size_t extra : kind.extras) {
          const std::string content = kind.source.substr(0, chunks * k_chunk_size + extra);
          const std::string name = kind.name + " -" + std::to_string(level) + " " +
                                   std::to_string(chunks) + "+" + std::to_string(extra);
          members.push_back(deflated_member(name, content, level));
          BuiltMember cut = members.back();
          cut.name += " cut";
          cut.data.pop_back();
          members.push_back(cut);
        }
      }
    }
  }
  const std::string zip = build_zip(members);
  Archive archive;
  ASSERT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
  ASSERT_EQ(archive.members.size(), members.size());
  for (const std::uint64_t whole_limit : k_both_ways) {
    ArchiveFile handle;
    handle.whole_member_limit = whole_limit;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const bool cut = i % 2 == 1;
      ByteCount count;
      const ArchiveProblem read = read_member(archive, handle, i, count);
      EXPECT_EQ(read.error, cut ? ArchiveError::Truncated : ArchiveError::None) << describe(read);
      if (!cut) {
        EXPECT_EQ(count.bytes, members[i].size) << members[i].name;
      }
    }
  }
}

// Counts the bytes handed over and checks that each is zero.
struct ZeroCount final : ChunkSink {
  std::uint64_t bytes = 0;
  bool all_zero = true;
  bool take(const char* data, std::size_t size) override {
    static const std::string k_zeros(k_chunk_size, '\0');
    bytes += size;
    all_zero = all_zero && std::memcmp(data, k_zeros.data(), size) == 0;
    return true;
  }
};

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// zip takes over ten seconds to deflate a gibibyte, so the member is one fully flushed mebibyte
// of deflated zeros, repeated: each copy starts afresh, and the final empty block ends them.
TEST_F(ZipReaderTest, AGibibyteOfZerosStreamsInBoundedMemory) {
  constexpr std::size_t k_mebibyte = 1 << 20;
  constexpr std::size_t k_copies = 1024;
  z_stream stream{};
  ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string zeros(k_mebibyte, '\0');
  std::string flushed(k_mebibyte, '\0');
  std::string last(64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
  stream.avail_in = k_mebibyte;
  stream.next_out = reinterpret_cast<Bytef*>(flushed.data());
  stream.avail_out = k_mebibyte;
  ASSERT_EQ(deflate(&stream, Z_FULL_FLUSH), Z_OK);
  flushed.resize(k_mebibyte - stream.avail_out);
  stream.next_out = reinterpret_cast<Bytef*>(last.data());
  stream.avail_out = 64;
  ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  last.resize(64 - stream.avail_out);
  deflateEnd(&stream);
  BuiltMember member;
  member.name = "zeros";
  member.method = 8;
  member.size = std::uint64_t{k_mebibyte} * k_copies;
  for (std::size_t i = 0; i < k_copies; ++i) member.data += flushed;
  member.data += last;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), k_mebibyte);
  for (z_off_t length = k_mebibyte; length < static_cast<z_off_t>(member.size); length *= 2) {
    crc = crc32_combine(crc, crc, length);
  }
  member.crc = static_cast<std::uint32_t>(crc);
  write_file("zeros.zip", build_zip({member}));
  member.data.clear();
  member.data.shrink_to_fit();

  Archive archive;
  ASSERT_EQ(open_archive_file(path("zeros.zip"), archive).error, ArchiveError::None);
  const long before = peak_rss_kib();
  ZeroCount count;
  const ArchiveProblem read = read_member(archive, 0, count);
  const long growth = peak_rss_kib() - before;
  EXPECT_EQ(read.error, ArchiveError::None) << describe(read);
  EXPECT_EQ(count.bytes, member.size);
  EXPECT_TRUE(count.all_zero);
  EXPECT_LT(growth, 8 * 1024) << "peak RSS grew by " << growth << " KiB";
}

// Eight threads, each with its own handle, read every member in a different order and get
// exactly what one thread reads; the same through read_member's own handles.
TEST_F(ZipReaderTest, ThreadsReadMembersAtOnceAsOneThreadDoes) {
  std::string list;
  std::vector<std::string> contents;
  for (std::uint32_t i = 0; i < 24; ++i) {
    const std::string name = "m" + std::to_string(i) + (i % 3 == 0 ? ".bin" : ".txt");
    const std::size_t size = 1000 + i * 17000;
    contents.push_back(i % 3 == 0 ? noise_of_size(size, i) : text_of_size(size, name));
    write_file(name, contents.back());
    list += " " + name;
  }
  ASSERT_TRUE(sh("zip -q -n .bin many.zip" + list));
  const std::string bytes = read_file("many.zip");
  for (const bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "file" : "memory");
    Archive archive;
    ASSERT_EQ((from_file ? open_archive_file(path("many.zip"), archive)
                         : open_archive_bytes(bytes, archive))
                  .error,
              ArchiveError::None);
    const std::size_t count = archive.members.size();
    ASSERT_EQ(count, 24u);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < count; ++i) expected.push_back(read_whole(archive, i).content);
    ASSERT_TRUE(expected == contents);
    std::vector<std::vector<ReadResult>> results(8, std::vector<ReadResult>(count));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 8; ++t) {
      threads.emplace_back([&archive, &results, count, t] {
        ArchiveFile handle;
        const bool own_handle = t % 2 == 0;
        if (own_handle && open_archive_handle(archive, handle).error != ArchiveError::None) return;
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = (k * 5 + t * 3) % count;
          ReadResult& result = results[t][i];
          result.problem = own_handle ? read_member(archive, handle, i, result)
                                      : read_member(archive, i, result);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 0; t < 8; ++t) {
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(results[t][i].problem.error, ArchiveError::None) << t << " " << i;
        EXPECT_TRUE(results[t][i].content == expected[i]) << t << " " << i;
      }
    }
  }
}

} // namespace
