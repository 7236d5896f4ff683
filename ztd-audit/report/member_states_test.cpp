// Every member's verdict from what the audits did with it: a config, a named member and the
// frames of a named animation are needed in either layout of frames; litter whatever its
// folder; an unused palette but the ones that the palette audit marks as needed; an animation that
// no config names with its frames; what no audit reads; and sizes as people read them.
#include "ztd-audit/report/member_states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztd_audit {
namespace {

using findings::Kind;

// Members by name with what the audits did with each, and the content scan's bits.
struct Judged {
  std::vector<Member> members;
  std::vector<ListedMember> listed;
  ArchivePass pass;
  MemberUses uses;
  void add(const std::string& name, std::uint8_t bits, std::uint8_t content = 0) {
    Member member;
    member.name = name;
    members.push_back(member);
    uses.bits.push_back(bits);
    pass.content.push_back(content);
  }
  std::vector<MemberVerdict> judge() {
    listed = list_members(members);
    return judge_members(members, listed, pass, uses);
  }
};

std::string verdict_text(const MemberVerdict& verdict) {
  switch (verdict.state) {
  case MemberState::Needed:
    return "needed";
  case MemberState::Unread:
    return "unread";
  case MemberState::Unneeded:
    break;
  }
  return std::string(findings::kind_name(verdict.reason));
}

TEST(MemberStates, JudgesEachMemberByWhatTheAuditsDidWithIt) {
  Judged judged;
  judged.add("lion.uca", 0);
  judged.add("animals/lion/", 0);
  judged.add("animals/lion/roar.wav", k_listed | k_named);
  judged.add("animals/lion/purr.wav", k_listed);
  // Frames beside D/v/v.ani, and in F/x/ for F/x.ani.
  judged.add("animals/lion/m/walk/walk.ani", k_listed | k_named);
  judged.add("animals/lion/m/walk/N", 0, k_names_palette);
  judged.add("animals/lion/m/run.ani", k_listed | k_named);
  judged.add("animals/lion/m/run/N", 0);
  judged.add("animals/lion/m/swim/swim.ani", k_listed);
  judged.add("animals/lion/m/swim/N", 0, k_names_palette);
  judged.add("animals/lion/m/swim/NE", 0);
  // Litter, even where a named animation keeps its frames, unless a config names it.
  judged.add("animals/lion/m/walk/Thumbs.db", 0);
  judged.add("__MACOSX/animals/lion/._roar.wav", 0);
  judged.add("animals/lion/named.bak", k_listed | k_named);
  judged.add("animals/lion/photo.PSD", 0);
  judged.add("animals/lion/readme.md", 0);
  judged.add("animals/lion/image", 0, k_names_palette);
  const std::vector<MemberVerdict> verdicts = judged.judge();
  const std::vector<std::string> expected = {"needed",
                                             "needed",
                                             "needed",
                                             "unused_file",
                                             "needed",
                                             "needed",
                                             "needed",
                                             "needed",
                                             "unreferenced_animation",
                                             "unreferenced_animation",
                                             "unreferenced_animation",
                                             "litter",
                                             "litter",
                                             "needed",
                                             "litter",
                                             "unread",
                                             "needed"};
  ASSERT_EQ(verdicts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(verdict_text(verdicts[i]), expected[i]) << judged.members[i].name;
  // The animation counts its frames, which point at it.
  EXPECT_EQ(verdicts[8].animation, 8u);
  EXPECT_EQ(verdicts[8].frames, 2u);
  EXPECT_EQ(verdicts[10].animation, 8u);
  EXPECT_EQ(verdicts[11].detail, "a thumbnail cache of Windows' Explorer");
}

TEST(MemberStates, ReadsThePaletteAuditsMarks) {
  // The palette audit lists the palettes and marks those that an image names and those that
  // keep a dir1 setting found; the verdicts only read the marks.
  Judged judged;
  judged.add("animals/lionking/a.pal", k_palette_listed);
  judged.add("animals/tiger/t.pal", k_palette_listed | k_keeps_dir1);
  judged.add("animals/lionking/z.pal", k_palette_listed | k_palette_named);
  judged.add("animals/lionking/b.pal", k_palette_listed | k_keeps_dir1 | k_palette_named);
  judged.add("animals/a.pal", 0); // too short a name for the palette list
  std::vector<MemberVerdict> verdicts = judged.judge();
  EXPECT_EQ(verdict_text(verdicts[0]), "unused_palette");
  EXPECT_EQ(verdict_text(verdicts[1]), "needed") << "it keeps a dir1 setting";
  EXPECT_EQ(verdict_text(verdicts[2]), "needed") << "an image names it";
  EXPECT_EQ(verdict_text(verdicts[3]), "needed");
  EXPECT_EQ(verdict_text(verdicts[4]), "unread");
  // While a palette name has backslashes, the palettes that no image names are not judged, but
  // one that keeps a dir1 setting is needed all the same.
  judged.uses.palettes_unjudged = true;
  verdicts = judged.judge();
  EXPECT_EQ(verdict_text(verdicts[0]), "unread");
  EXPECT_TRUE(verdicts[0].hidden_unused);
  EXPECT_EQ(verdict_text(verdicts[1]), "needed");
  EXPECT_FALSE(verdicts[1].hidden_unused);
  EXPECT_EQ(verdict_text(verdicts[2]), "needed");
}

TEST(MemberStates, GivesSizesAsPeopleReadThem) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } rows[] = {{0, "0 bytes"},         {1, "1 byte"},         {1023, "1023 bytes"},
              {1024, "1.0 KiB"},      {2662, "2.6 KiB"},     {10240, "10 KiB"},
              {268288, "262 KiB"},    {1048575, "1024 KiB"}, {1572864, "1.5 MiB"},
              {2254857830, "2.1 GiB"}};
  for (const auto& row : rows) EXPECT_EQ(size_text(row.bytes), row.text) << row.bytes;
  EXPECT_EQ(unneeded_text(4, 268288, 377856), "4 unneeded members, 262 KiB of 369 KiB (71%)");
  EXPECT_EQ(unneeded_text(1, 0, 0), "1 unneeded member, 0 bytes of 0 bytes (0%)");
}

} // namespace
} // namespace ztd_audit
