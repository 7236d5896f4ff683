// The content scanner fed from strings: the same finds, line numbers included, whatever the
// chunk size, lines and runs against the limits, and a stream far larger than the limits. The
// pass merges what the scans of several threads find (archive_pass_test.cpp); what the recipes
// find in real archives is checked against the tools in kept_listings_test.cpp.
#include "ztd-audit/archive/content_scan.h"

#include "ztd-audit/archive/listed_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace ztd_audit {
namespace {

// A string of every byte of a literal, NULs included.
template <std::size_t N> std::string bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

struct Finds {
  MemberScan scan;
  std::string message; // describe() of the member's fault, empty without one
  std::size_t most_buffered = 0;
};

Finds scan_in_chunks(ContentScanner& scanner, const std::string& name, const std::string& content,
                     std::size_t chunk, std::uint16_t made_by = k_made_by_unix) {
  Member member;
  member.name = name;
  member.version_made_by = made_by;
  Finds finds;
  begin_member(scanner, member);
  for (std::size_t at = 0; at < content.size(); at += chunk) {
    scan_chunk(scanner, content.data() + at, std::min(chunk, content.size() - at));
    finds.most_buffered = std::max(finds.most_buffered, buffered_bytes(scanner));
  }
  finds.message = describe(end_member(scanner, finds.scan));
  return finds;
}

const std::size_t k_chunk_sizes[] = {1, 2, 3, 7, 65536};

TEST(ContentScan, FindsTheSameWhateverTheChunkSize) {
  struct Case {
    const char* name;
    std::string content, dir1, pals;
    std::vector<std::uint64_t> lines = {}; // of the dir1 lines, in the member
    std::uint16_t made_by = k_made_by_unix;
  } const cases[] = {
      // CR stays in a line; "dir 1" is no match; the last line has no line feed.
      {"animals/a/walk.ani",
       "name = walk\r\ndir1 = emb\r\nDiR1=x\n\ndir 1\nxdir1y",
       "dir1 = emb\r\nDiR1=x\nxdir1y\n",
       "",
       {2, 3, 6}},
      {"ANIMALS/A/RUN.ANI", "Dir1=Up", "Dir1=Up\n", "", {1}},
      // From an MS-DOS host unzip shows 0xd5 as 'i': the member is an animation.
      {"animals/a/oem.an\xd5", "dir1 = oem\n", "dir1 = oem\n", "", {1}, 0x0014},
      {"animals/a/unix.an\xd5", "dir1 = unix\n", "", ""},
      // NUL bytes stay in a dir1 line and end printable runs.
      {"animals/a/bin.ani",
       bytes("\0\0dir1\0=\0p.pal\0\n\xff\x01\0DIR1"),
       bytes("\0\0dir1\0=\0p.pal\0\n\xff\x01\0DIR1\n"),
       "p.pal\n",
       {1, 2}},
      // Only animation members have dir1 lines; every member has printable runs.
      {"animals/a/walk.wav", "dir1 = x\nsnd.pal", "", "snd.pal\n"},
      // A length of 9 after a name is a tab, which strings takes as printable: the run then
      // ends in a tab and is no palette name. DEL, 0x80 and control bytes end runs.
      {"animals/a/img.bmp",
       bytes("\x0c\0\0\0emb/glow.pal\x09\0\0\0emb/x.PAL\x01.pal\x01"
             "abc\t.pal\x80q.palZ\0a.p\0x.pal\x7f"),
       "", "emb/x.PAL\n.pal\nabc\t.pal\nx.pal\n"},
      // A carriage return ends a run, so the name before it still counts.
      {"animals/a/notes.txt", "a.pal\r\nb.PAL\r", "", "a.pal\nb.PAL\n"},
      {"animals/a/empty.ani", "", "", ""},
      // Repeats stay: the merge drops them.
      {"animals/a/twice.ani",
       "dir1\ndir1\n\x01p.pal\x01p.pal",
       "dir1\ndir1\n",
       "p.pal\np.pal\n",
       {1, 2}},
  };
  ContentScanner scanner;
  for (const Case& c : cases) {
    for (const std::size_t chunk : k_chunk_sizes) {
      const Finds finds = scan_in_chunks(scanner, c.name, c.content, chunk, c.made_by);
      EXPECT_EQ(finds.message, "") << c.name << " in chunks of " << chunk;
      EXPECT_EQ(finds.scan.member, c.name);
      EXPECT_EQ(finds.scan.dir1_lines, c.dir1) << c.name << " in chunks of " << chunk;
      EXPECT_EQ(finds.scan.dir1_line_numbers, c.lines) << c.name << " in chunks of " << chunk;
      EXPECT_EQ(finds.scan.pal_names, c.pals) << c.name << " in chunks of " << chunk;
    }
  }
}

TEST(ContentScan, KeepsLinesAndRunsUpToTheLimitOnly) {
  struct Case {
    const char* name;
    std::string content, dir1, pals, message;
  } const cases[] = {
      {"a.ani", "dir1 = 123456789\n", "dir1 = 123456789\n", "", ""},
      {"a.ani", "dir1 = 1234567890\n", "", "",
       "a.ani: line longer than 16 bytes; see --max-line-mib"},
      {"a.ani", std::string(1000, 'x') + "\ndir1\n", "dir1\n", "", ""},
      {"a.ani", std::string(1000, 'x') + "dir1\n", "", "",
       "a.ani: line longer than 16 bytes; see --max-line-mib"},
      {"a.ani", "Dir1" + std::string(1000, 'x'), "", "",
       "a.ani: line longer than 16 bytes; see --max-line-mib"},
      {"a.ani", std::string(1000, '\0') + "di", "", "", ""},
      {"b.img", "\x01" + std::string(12, 'p') + ".pal\x01", "", std::string(12, 'p') + ".pal\n",
       ""},
      {"b.img", "\x01" + std::string(13, 'p') + ".pal", "", "",
       "b.img: line longer than 16 bytes; see --max-line-mib"},
      {"b.img", "\x01" + std::string(1000, 'p') + "\x01ok.pal", "", "ok.pal\n", ""},
      {"c.ani", "dir1 a\ndir1 b\ndir1 c\n", "dir1 a\ndir1 b\n", "",
       "c.ani: the dir1 listing would grow past 20 bytes; see --max-listing-mib"},
      {"d.img", bytes("\0a.pal\0b.pal\0c.pal\0d.pal"), "", "a.pal\nb.pal\nc.pal\n",
       "d.img: the pals listing would grow past 20 bytes; see --max-listing-mib"},
  };
  ContentScanner scanner;
  scanner.line_limit = 16;
  scanner.listing_limit = 20;
  for (const Case& c : cases) {
    for (const std::size_t chunk : k_chunk_sizes) {
      const Finds finds = scan_in_chunks(scanner, c.name, c.content, chunk);
      const std::string where = c.content.substr(0, 20) + " in chunks of " + std::to_string(chunk);
      EXPECT_EQ(finds.message, c.message) << where;
      EXPECT_EQ(finds.scan.dir1_lines, c.dir1) << where;
      EXPECT_EQ(finds.scan.pal_names, c.pals) << where;
      EXPECT_LE(finds.most_buffered, 2 * scanner.line_limit) << where;
    }
  }
}

TEST(ContentScan, PassesOverGigabytesOfZerosInBoundedMemory) {
  static const std::vector<char> zeros(65536, '\0');
  const std::string tail = "\nDIR1 = big\r\n";
  const std::uint64_t total = std::uint64_t{3} << 29; // 1.5 GiB
  ContentScanner scanner;
  Member member;
  member.name = "animals/a/huge.ani";
  const auto start = std::chrono::steady_clock::now();
  begin_member(scanner, member);
  std::size_t most_buffered = 0;
  for (std::uint64_t sent = 0; sent < total; sent += zeros.size()) {
    ASSERT_EQ(scan_chunk(scanner, zeros.data(), zeros.size()), ListingFault::None);
    most_buffered = std::max(most_buffered, buffered_bytes(scanner));
  }
  scan_chunk(scanner, tail.data(), tail.size());
  MemberScan scan;
  EXPECT_EQ(describe(end_member(scanner, scan)), "");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("seconds", std::to_string(seconds));
  EXPECT_EQ(scan.dir1_lines, "DIR1 = big\r\n");
  EXPECT_EQ(scan.pal_names, "");
  EXPECT_LE(most_buffered, scanner.line_limit);
  EXPECT_LT(seconds, 60.0);
}

} // namespace
} // namespace ztd_audit
