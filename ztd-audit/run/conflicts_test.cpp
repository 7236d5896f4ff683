#include "ztd-audit/run/conflicts.h"

#include <gtest/gtest.h>

namespace {

using namespace ztd_audit;

Member member(const std::string& name, std::uint32_t crc, std::uint64_t size) {
  Member m;
  m.name = name;
  m.crc32 = crc;
  m.uncompressed_size = size;
  return m;
}

Archive archive(const std::string& path, std::vector<Member> members) {
  Archive a;
  a.path = path;
  a.members = std::move(members);
  return a;
}

// Each archive's conflicts, one "MEMBER: DETAIL" line each.
std::vector<std::vector<std::string>> shown(const std::vector<const Archive*>& archives) {
  const SharedPaths shared = find_conflicts(archives);
  std::vector<std::vector<std::string>> lines(shared.conflicts.size());
  for (std::size_t a = 0; a < shared.conflicts.size(); ++a)
    for (const MemberConflict& conflict : shared.conflicts[a])
      lines[a].push_back(std::to_string(conflict.member) + ": " +
                         conflict_detail(shared, conflict));
  return lines;
}

TEST(Conflicts, NotesThePathsThatArchivesShareInAnyCase) {
  const Archive a = archive("a.ztd", {member("animals/", 0, 0), member("lion.uca", 1, 5),
                                      member("animals/lion/roar.wav", 2, 3),
                                      member("animals/lion/purr.wav", 3, 3)});
  const Archive b =
      archive("b.ztd", {member("Animals/", 0, 0), member("ANIMALS/LION/ROAR.WAV", 2, 3),
                        member("animals/lion/purr.wav", 4, 3), member("lion.uca", 1, 6),
                        member("lynx.uca", 1, 5)});
  const Archive c = archive("c.ztd", {member("lion.uca", 1, 5), member("lion.uca", 1, 5)});
  // Folders conflict with nothing; same size and other CRC-32, or same CRC-32 and other size,
  // are other bytes; a path that one archive holds twice counts once, at its first member; a
  // path that three archives hold is one note in each.
  EXPECT_EQ(shown({&a, &b, &c}),
            (std::vector<std::vector<std::string>>{
                {"1: 2 other archives, with the same bytes (CRC-32 and size) in 1 of them: b.ztd "
                 "and c.ztd",
                 "2: b.ztd (as ANIMALS/LION/ROAR.WAV), with the same bytes (CRC-32 and size)",
                 "3: b.ztd, with other bytes (CRC-32 or size)"},
                {"1: a.ztd (as animals/lion/roar.wav), with the same bytes (CRC-32 and size)",
                 "2: a.ztd, with other bytes (CRC-32 or size)",
                 "3: 2 other archives, each with other bytes (CRC-32 or size): a.ztd and c.ztd"},
                {"0: 2 other archives, with the same bytes (CRC-32 and size) in 1 of them: a.ztd "
                 "and b.ztd"}}));
  EXPECT_EQ(shown({&a}), (std::vector<std::vector<std::string>>{{}}));
}

// Of many archives that hold a path, a note names the first ten others and counts the rest, and
// counts the holders of its own bytes among sizes and CRC-32s that differ in every way.
TEST(Conflicts, NamesTenOfManyArchivesAndCountsTheRest) {
  struct Case {
    const char* name;
    std::size_t archives;
    std::size_t archive; // whose note is checked
    std::string detail;
  };
  // Archive i holds readme.txt with CRC-32 i % 3 and size i % 2 + 1, so bytes repeat every 6.
  const Case cases[] = {
      {"three, each with other bytes", 3, 0,
       "2 other archives, each with other bytes (CRC-32 or size): m1.ztd and m2.ztd"},
      {"eleven, all named", 11, 4,
       "10 other archives, with the same bytes (CRC-32 and size) in 1 of them: m0.ztd, m1.ztd, "
       "m2.ztd, m3.ztd, m5.ztd, m6.ztd, m7.ztd, m8.ztd, m9.ztd and m10.ztd"},
      {"twelve, one counted", 12, 0,
       "11 other archives, with the same bytes (CRC-32 and size) in 1 of them: m1.ztd, m2.ztd, "
       "m3.ztd, m4.ztd, m5.ztd, m6.ztd, m7.ztd, m8.ztd, m9.ztd, m10.ztd and 1 more"},
      {"the last of 2,000", 2000, 1999,
       "1999 other archives, with the same bytes (CRC-32 and size) in 333 of them: m0.ztd, "
       "m1.ztd, m2.ztd, m3.ztd, m4.ztd, m5.ztd, m6.ztd, m7.ztd, m8.ztd, m9.ztd and 1989 more"},
  };
  for (const Case& test : cases) {
    std::vector<Archive> archives;
    for (std::size_t i = 0; i < test.archives; ++i)
      archives.push_back(
          archive("m" + std::to_string(i) + ".ztd",
                  {member("a" + std::to_string(i) + ".uca", 7, 1),
                   member("readme.txt", static_cast<std::uint32_t>(i % 3), i % 2 + 1)}));
    std::vector<const Archive*> run;
    for (const Archive& each : archives) run.push_back(&each);
    const SharedPaths shared = find_conflicts(run);
    // One group for the one shared path, one conflict for each of its holders.
    ASSERT_EQ(shared.paths.size(), 1u) << test.name;
    ASSERT_EQ(shared.conflicts[test.archive].size(), 1u) << test.name;
    EXPECT_EQ(conflict_detail(shared, shared.conflicts[test.archive][0]), test.detail) << test.name;
  }
  const Archive same_a = archive("a.ztd", {member("readme.txt", 9, 4)});
  const Archive same_b = archive("b.ztd", {member("README.TXT", 9, 4)});
  const Archive same_c = archive("c.ztd", {member("readme.txt", 9, 4)});
  EXPECT_EQ(shown({&same_a, &same_b, &same_c})[1],
            (std::vector<std::string>{"0: 2 other archives, each with the same bytes (CRC-32 and "
                                      "size): a.ztd (as readme.txt) and c.ztd (as readme.txt)"}));
}

} // namespace
