/*
 * Builds small archives in memory from names, CRC-32s and sizes, runs find_conflicts on them, and
 * compares each archive's conflicts, flattened to text, with the expected lines in order.
 */
#include "conflicts.h"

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

// One conflict as "MEMBER OTHER_ARCHIVE OTHER_MEMBER same|other".
std::vector<std::string> shown(const std::vector<MemberConflict>& conflicts) {
  std::vector<std::string> lines;
  for (const MemberConflict& c : conflicts)
    lines.push_back(std::to_string(c.member) + " " + c.other_archive + " " + c.other_member +
                    (c.same_bytes ? " same" : " other"));
  return lines;
}

TEST(Conflicts, PairsThePathsThatArchivesShareInAnyCase) {
  const Archive a = archive("a.ztd", {member("animals/", 0, 0), member("lion.uca", 1, 5),
                                      member("animals/lion/roar.wav", 2, 3),
                                      member("animals/lion/purr.wav", 3, 3)});
  // lynx.uca has the CRC-32 and size of the first archive's lion.uca but another path, so it
  // appears in no conflict.
  const Archive b =
      archive("b.ztd", {member("Animals/", 0, 0), member("ANIMALS/LION/ROAR.WAV", 2, 3),
                        member("animals/lion/purr.wav", 4, 3), member("lion.uca", 1, 6),
                        member("lynx.uca", 1, 5)});
  const Archive c = archive("c.ztd", {member("lion.uca", 1, 5), member("lion.uca", 1, 5)});
  const auto conflicts = find_conflicts({&a, &b, &c});
  // An assertion, not an expectation: it ends the test before the indexing below could run past a
  // shorter result.
  ASSERT_EQ(conflicts.size(), 3u);
  // Folders conflict with nothing; same size and other CRC-32, or same CRC-32 and other size,
  // are other bytes; a path that one archive holds twice is one conflict with each other one.
  EXPECT_EQ(shown(conflicts[0]),
            (std::vector<std::string>{"1 b.ztd lion.uca other", "1 c.ztd lion.uca same",
                                      "2 b.ztd ANIMALS/LION/ROAR.WAV same",
                                      "3 b.ztd animals/lion/purr.wav other"}));
  // Member 3 meets both other archives, and a.ztd comes before c.ztd as in the call. Its size 6
  // against their 5 makes both "other", though the CRC-32s agree.
  EXPECT_EQ(shown(conflicts[1]),
            (std::vector<std::string>{"1 a.ztd animals/lion/roar.wav same",
                                      "2 a.ztd animals/lion/purr.wav other",
                                      "3 a.ztd lion.uca other", "3 c.ztd lion.uca other"}));
  // Only member 0 is listed, since the second lion.uca at index 1 was never taken as a holder.
  EXPECT_EQ(shown(conflicts[2]),
            (std::vector<std::string>{"0 a.ztd lion.uca same", "0 b.ztd lion.uca other"}));
  // One archive alone still gets its own list, an empty one.
  EXPECT_TRUE(find_conflicts({&a})[0].empty());
}

} // namespace
