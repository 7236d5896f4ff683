// The pass over an archive built here: each dir1 line and palette name kept once, at the first
// member that holds it, the same for every number of threads; the limits on what is kept count
// each line once and name the member where they broke.
#include "ztd-audit/archive/archive_pass.h"

#include "ztd-audit/archive/test_archive.h"
#include "ztd-audit/archive/zip_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace ztd_audit {
namespace {

using test_archive::build_zip;
using test_archive::BuiltMember;
using test_archive::deflated_member;
using test_archive::stored_member;
using test_archive::text_of_size;

// As a limit this cannot be passed: the pass compares sizes with what is left below the limit, so
// SIZE_MAX needs no special case.
constexpr std::size_t k_unlimited = SIZE_MAX;

struct Passed {
  PassProblem problem;
  ArchivePass pass;
};

// Opens the zip from memory and runs one pass without a progress callback. A problem in the pass
// is returned for the test to judge, while a zip that does not open fails the test here.
Passed pass_over(const std::string& zip, unsigned threads, PassLimits limits = {},
                 std::vector<bool> keep = {}) {
  // A line_limit of 0 stands for "no limits given" and replaces the whole struct, so a test that
  // sets just one of the other limits must still pass a nonzero line_limit.
  if (limits.line_limit == 0) limits = {k_unlimited, k_unlimited, k_unlimited};
  Archive archive;
  EXPECT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
  // The pass indexes `keep` by member, so it needs one entry for each. Members that the caller
  // left out are not kept.
  keep.resize(archive.members.size(), false);
  Passed passed;
  passed.problem = read_all_members(archive, keep, threads, limits, passed.pass);
  return passed;
}

using Dir1 = std::tuple<std::string, std::size_t, std::uint64_t>;
using Name = std::tuple<std::string, std::size_t>;

// Tuples bring the comparison that Dir1Line lacks. The order is left as the pass gave it, so that
// the tests check it too.
std::vector<Dir1> dir1_of(const ArchivePass& pass) {
  std::vector<Dir1> lines;
  for (const Dir1Line& line : pass.dir1_lines)
    lines.emplace_back(line.text, line.member, line.line);
  return lines;
}

std::vector<Name> names_of(const ArchivePass& pass) {
  std::vector<Name> names;
  for (const PaletteName& name : pass.palette_names) names.emplace_back(name.text, name.member);
  return names;
}

TEST(ArchivePass, KeepsEachLineOnceAtTheFirstMemberThatHoldsIt) {
  const std::string zip =
      build_zip({stored_member("a/one.ani", "dir1 = b\nq\ndir1 = a\n"),
                 deflated_member("a/two.img", "\x01p.pal\x01", 6),
                 stored_member("a/three.ani", "dir1 = a\nlong dir1 line\ndir1 = b\n"
                                              "\x01q.pal\x01p.pal\x01P.pal")});
  // With more than one thread the third member may be scanned before the first two; its entries
  // must then move to the earlier member.
  for (const unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(threads);
    const Passed passed = pass_over(zip, threads);
    ASSERT_FALSE(passed.problem.failed());
    EXPECT_EQ(
        dir1_of(passed.pass),
        (std::vector<Dir1>{{"dir1 = b", 0, 1}, {"dir1 = a", 0, 3}, {"long dir1 line", 2, 2}}));
    // Names are compared byte for byte, so "P.pal" is kept beside "p.pal".
    EXPECT_EQ(names_of(passed.pass), (std::vector<Name>{{"p.pal", 1}, {"q.pal", 2}, {"P.pal", 2}}));
  }
}

// A member of more dir1 text than the scan holds at once hands its lines over a block at a time:
// they stand in the member's order, each with its line, a repeat kept once and at its first
// place, whether an earlier member holds some of them too.
TEST(ArchivePass, HandsOverTheLinesOfAMemberOfManyAsTheyCome) {
  std::string many, expected_last;
  const std::string long_value(40 * 1024, 'v');
  for (int i = 0; i < 100; ++i) many += "dir1 = " + std::to_string(i) + long_value + "\nx\n";
  many += "dir1 = 0" + long_value + "\ndir1 = last\n";
  const std::string zip = build_zip({stored_member("a/one.ani", "dir1 = 7" + long_value + "\n"),
                                     deflated_member("a/two.ani", many, 6)});
  for (const unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    const Passed passed = pass_over(zip, threads);
    ASSERT_FALSE(passed.problem.failed());
    const std::vector<Dir1> lines = dir1_of(passed.pass);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0], Dir1("dir1 = 7" + long_value, 0, 1));
    std::size_t k = 1;
    for (int i = 0; i < 100; ++i) {
      if (i == 7) continue;
      EXPECT_EQ(lines[k++], Dir1("dir1 = " + std::to_string(i) + long_value, 1, 2 * i + 1)) << i;
    }
    EXPECT_EQ(lines[100], Dir1("dir1 = last", 1, 202));
    EXPECT_EQ(passed.pass.dir1_lines[0].others.members, std::vector<std::size_t>{1});
  }
}

TEST(ArchivePass, ManyMembersOnSeveralThreadsGiveWhatOneThreadGives) {
  std::vector<BuiltMember> members;
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    // Each content has a dir1 line and a palette name shared with many members, and a second name
    // of its own. The shared ones make threads compete for the first occurrence.
    const std::string content = "dir1 = " + std::to_string(i % 7) + "\n\x01" +
                                std::to_string(i % 5) + ".pal\x01" + n + "/own.pal";
    const std::string name = "animals/a/" + n + (i % 2 == 0 ? ".ani" : ".img");
    // Stored and deflated members are mixed so that both ways of reading run side by side.
    members.push_back(i % 3 == 0 ? stored_member(name, content)
                                 : deflated_member(name, content, 1));
  }
  const std::string zip = build_zip(members);
  const Passed one = pass_over(zip, 1);
  ASSERT_FALSE(one.problem.failed());
  ASSERT_EQ(one.pass.dir1_lines.size(), 7u);
  // The dir1 lines come from the .ani members, which have the even numbers: members 0, 2, 4, 6, 8,
  // 10 and 12 give 0, 2, 4, 6, 1, 3 and 5, so the second line found is "dir1 = 2".
  EXPECT_EQ(one.pass.dir1_lines[1].text, "dir1 = 2");
  // 5 shared names and 300 own ones.
  EXPECT_EQ(one.pass.palette_names.size(), 305u);
  for (const unsigned threads : {2u, 3u, 8u}) {
    const Passed many = pass_over(zip, threads);
    ASSERT_FALSE(many.problem.failed()) << threads;
    EXPECT_EQ(dir1_of(many.pass), dir1_of(one.pass)) << threads;
    EXPECT_EQ(names_of(many.pass), names_of(one.pass)) << threads;
  }
}

// What a cleaned copy takes from the pass: each member's data CRC-32 and its extent as the
// reader finds them one member at a time, descriptors of both widths and a local ZIP64 field
// included, on any number of threads; nothing of either when they are not asked for.
TEST(ArchivePass, GivesEachMembersDataCrcAndExtentWhenAskedFor) {
  std::vector<BuiltMember> members;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "animals/a/" + std::to_string(i) + ".img";
    BuiltMember member = i % 2 == 0 ? stored_member(name, text_of_size(100 + i, "s"))
                                    : deflated_member(name, text_of_size(3000 + i, "d"), 6);
    member.descriptor = i % 3 == 0;
    member.wide_descriptor = i % 9 == 0;
    member.local_zip64 = i % 5 == 0;
    members.push_back(member);
  }
  const std::string zip = build_zip(members);
  Archive archive;
  ASSERT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
  ArchiveFile handle;
  ASSERT_EQ(open_archive_handle(archive, handle).error, ArchiveError::None);
  std::vector<std::uint32_t> crcs(members.size());
  std::vector<std::uint64_t> ends(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    DiscardChunks discard;
    ASSERT_EQ(read_member(archive, handle, i, discard, nullptr, &crcs[i]).error,
              ArchiveError::None);
    MemberExtent extent;
    ASSERT_EQ(member_extent(archive, handle, i, extent).error, ArchiveError::None);
    ends[i] = extent.end;
  }
  const std::vector<bool> keep(members.size(), false);
  const PassLimits limits{k_unlimited, k_unlimited, k_unlimited};
  for (const unsigned threads : {1u, 4u}) {
    ArchivePass pass;
    ASSERT_FALSE(read_all_members(archive, keep, threads, limits, pass, nullptr, true).failed());
    EXPECT_EQ(pass.data_crcs, crcs) << threads;
    ASSERT_EQ(pass.extents.size(), members.size()) << threads;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const MemberExtent& extent = pass.extents[i];
      const Member& member = archive.members[i];
      EXPECT_EQ(extent.header, member.local_header_offset) << i;
      EXPECT_EQ(extent.data, member.local_header_offset + 30 + member.name.size() +
                                 (members[i].local_zip64 ? 20 : 0))
          << i;
      EXPECT_EQ(extent.end, ends[i]) << i;
      // Each member's record ends where the next one's starts.
      if (i + 1 < members.size()) {
        EXPECT_EQ(extent.end, pass.extents[i + 1].header) << i;
      }
    }
  }
  ArchivePass plain;
  ASSERT_FALSE(read_all_members(archive, keep, 2, limits, plain).failed());
  EXPECT_TRUE(plain.data_crcs.empty());
  EXPECT_TRUE(plain.extents.empty());
}

TEST(ArchivePass, TheListingLimitCountsEachLineOnceAndNamesWhereItBroke) {
  // 6,000 images that name one palette hold one name of 20 bytes and its line feed.
  std::vector<BuiltMember> same;
  for (int i = 0; i < 6000; ++i)
    same.push_back(stored_member("i/" + std::to_string(i), "\x01animals/lion/one.pal\x01"));
  // Only a line not seen before adds to the bytes counted, so the repeats cost nothing, even when
  // four threads bring them in.
  const Passed repeats = pass_over(build_zip(same), 4, {k_unlimited, 21, k_unlimited});
  EXPECT_FALSE(repeats.problem.failed()) << describe(repeats.problem.listing);
  EXPECT_EQ(repeats.pass.palette_names.size(), 1u);

  // Names of 18 bytes that differ pass a limit of 50 at the third member.
  std::vector<BuiltMember> differ;
  // The literal is split after \x01 because the "a" that follows is a hex digit and would become
  // part of the escape.
  for (int i = 0; i < 5; ++i)
    differ.push_back(stored_member("i/" + std::to_string(i), "\x01"
                                                             "animals/lion/" +
                                                                 std::to_string(i) + ".pal\x01"));
  // One thread takes the members in order: with a line feed each, the names add up to 19, 38 and
  // then 57 bytes, which is past 50 at i/2.
  const Passed limited = pass_over(build_zip(differ), 1, {k_unlimited, 50, k_unlimited});
  EXPECT_EQ(describe(limited.problem.listing),
            "i/2: the pals listing would grow past 50 bytes; see --max-listing-mib");
}

TEST(ArchivePass, KeptContentsStayWithinTheirLimitTogether) {
  const std::string zip = build_zip({stored_member("a.uca", std::string(100, 'a')),
                                     stored_member("b.ai", std::string(100, 'b')),
                                     stored_member("c.uca", std::string(100, 'c'))});
  // The member not kept does not count: 100 + 100 stays within 250, and its place in `contents`
  // stays an empty string.
  const Passed kept = pass_over(zip, 1, {k_unlimited, k_unlimited, 250}, {true, false, true});
  EXPECT_FALSE(kept.problem.failed());
  EXPECT_EQ(kept.pass.contents[2], std::string(100, 'c'));
  EXPECT_EQ(kept.pass.contents[1], "");
  // After a.uca and b.ai 50 bytes are left, too few for the 100 of c.uca.
  const Passed too_much = pass_over(zip, 1, {k_unlimited, k_unlimited, 250}, {true, true, true});
  EXPECT_EQ(describe(too_much.problem.archive),
            "c.uca: too large to hold in memory (the configs together hold more than 250 bytes; "
            "see --max-configs-mib)");
  // line_limit also bounds each kept content by itself. All three are too long at 100 bytes, and
  // the first is the one reported.
  const Passed one_too_long = pass_over(zip, 1, {99, k_unlimited, k_unlimited}, {true, true, true});
  EXPECT_EQ(describe(one_too_long.problem.archive),
            "a.uca: too large to hold in memory (a config of more than 99 bytes; see "
            "--max-line-mib)");
}

TEST(ArchivePass, TheContentsLimitNamesTheSameMemberOnEveryNumberOfThreads) {
  // The first config takes long to inflate, so other threads are done with the second first.
  const std::string zip =
      build_zip({deflated_member("a.uca", text_of_size(8 << 20, "a"), 9),
                 stored_member("b.uca", std::string(100, 'b')), stored_member("c.txt", "c")});
  // The limit is 8388608 + 50 bytes, so b.uca finds 50 left for its 100. The pass works this out
  // from the directory's sizes before any thread starts.
  const std::string past_b = "b.uca: too large to hold in memory (the configs together hold more "
                             "than 8388658 bytes; see --max-configs-mib)";
  for (const unsigned threads : {1u, 2u, 3u}) {
    // Thread timing differs from run to run, so each count is tried several times.
    for (int run = 0; run < 4; ++run) {
      SCOPED_TRACE(threads);
      const Passed passed =
          pass_over(zip, threads, {k_unlimited, k_unlimited, (8 << 20) + 50}, {true, true, false});
      EXPECT_EQ(describe(passed.problem.archive), past_b);
    }
  }
}

TEST(ArchivePass, TheContentsLimitCountsWhatIsHeldBeforeThePass) {
  const std::string zip = build_zip({stored_member("a.uca", std::string(100, 'a')),
                                     stored_member("b.ai", std::string(100, 'b'))});
  // 50 held + 100 + 100 is exactly 250, which is still allowed. With 51 held, 99 bytes are left
  // for b.ai and it fails.
  EXPECT_FALSE(
      pass_over(zip, 2, {k_unlimited, k_unlimited, 250, 50}, {true, true}).problem.failed());
  // The message names the limit itself, not what the pass had left of it.
  EXPECT_EQ(
      describe(
          pass_over(zip, 2, {k_unlimited, k_unlimited, 250, 51}, {true, true}).problem.archive),
      "b.ai: too large to hold in memory (the configs together hold more than 250 bytes; "
      "see --max-configs-mib)");
}

// The progress counts every member once, in order up to the archive's count, whatever the
// threads.
TEST(ArchivePass, TellsTheProgressAfterEachMember) {
  std::vector<BuiltMember> members;
  for (int i = 0; i < 40; ++i)
    members.push_back(deflated_member("a/" + std::to_string(i) + ".txt",
                                      text_of_size(3000, std::to_string(i)), 6));
  const std::string zip = build_zip(members);
  for (const unsigned threads : {1u, 4u}) {
    Archive archive;
    ASSERT_EQ(open_archive_bytes(zip, archive).error, ArchiveError::None);
    struct Told final : PassProgress {
      std::vector<std::size_t> done;
      void member_read(std::size_t read, std::size_t total) override {
        EXPECT_EQ(total, 40u);
        done.push_back(read);
      }
    } progress;
    const std::vector<std::size_t>& told = progress.done;
    ArchivePass pass;
    const PassLimits limits{k_unlimited, k_unlimited, k_unlimited};
    EXPECT_FALSE(
        read_all_members(archive, std::vector<bool>(40, false), threads, limits, pass, &progress)
            .failed());
    std::vector<std::size_t> expected(40);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i + 1;
    EXPECT_EQ(told, expected) << threads << " threads";
  }
}

} // namespace
} // namespace ztd_audit
