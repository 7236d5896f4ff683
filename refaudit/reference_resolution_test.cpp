/*
 * Checks the way from a reference to its finding at two levels. The first test calls
 * build_candidate_path directly with a table of tokens. The others scan small config texts through
 * a TestRun and compare the report lines, the warning count and the used marks of the list, so
 * they also cover the queue and its answers.
 */
#include "refaudit/reference_resolution.h"

#include "refaudit/refaudit_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace refaudit;

struct PathCase {
  SectionKind kind;
  std::string_view token;
  SearchList list;
  std::string_view path;
};

TEST(BuildCandidatePath, FollowsTheDecisionTable) {
  // The three directories differ in their last letter only, so a section that takes the wrong one
  // shows in the path.
  ConfigScratch directories;
  assign_text(directories.f_directory, "animals/lion/f");
  assign_text(directories.m_directory, "animals/lion/m");
  assign_text(directories.y_directory, "animals/lion/y");
  InternalName name;
  name.length = 4;
  std::memcpy(name.text, "lion", 4);
  // Rows with a slash come first, since that rule outranks the others: "12/x" is not dropped for
  // its digits. Then come the leading digits, tokens with a dot, and bare names. The last row
  // shows that a backslash does not separate folders: "a\b" is treated as a bare name.
  const PathCase cases[] = {
      {SectionKind::Sounds, "a/b.wav", SearchList::Wav, "a/b.wav"},
      {SectionKind::Animations, "a/b.x", SearchList::Ani, "a/b.x"},
      {SectionKind::Sounds, "a.d/b", SearchList::Wav, "a.d/b"},
      {SectionKind::Sounds, "animals/lion/roar", SearchList::Wav, "animals/lion/roar.wav"},
      {SectionKind::YAnimations, "a/walk", SearchList::Ani, "a/walk.ani"},
      {SectionKind::Sounds, "12/x", SearchList::Wav, "12/x.wav"},
      {SectionKind::Sounds, "12x", SearchList::Dropped, ""},
      {SectionKind::Animations, "00.ani", SearchList::Dropped, ""},
      {SectionKind::Animations, "1x", SearchList::Ani, "animals/lion/m/1x/1x.ani"},
      {SectionKind::Sounds, "7", SearchList::Wav, "animals/lion/7.wav"},
      {SectionKind::Animations, "w.x", SearchList::Ani, "animals/lion/m/w.x/w.x"},
      {SectionKind::MAnimations, "w.x", SearchList::Ani, "animals/lion/m/w.x/w.x"},
      {SectionKind::FAnimations, "w.x", SearchList::Ani, "animals/lion/f/w.x/w.x"},
      {SectionKind::YAnimations, "w.x", SearchList::Ani, "animals/lion/y/w.x/w.x"},
      {SectionKind::Sounds, "roar.snd", SearchList::Wav, "animals/lion/roar.snd"},
      {SectionKind::Animations, "walk", SearchList::Ani, "animals/lion/m/walk/walk.ani"},
      {SectionKind::MAnimations, "walk", SearchList::Ani, "animals/lion/m/walk/walk.ani"},
      {SectionKind::FAnimations, "walk", SearchList::Ani, "animals/lion/f/walk/walk.ani"},
      {SectionKind::YAnimations, "walk", SearchList::Ani, "animals/lion/y/walk/walk.ani"},
      {SectionKind::Sounds, "roar", SearchList::Wav, "animals/lion/roar.wav"},
      {SectionKind::Sounds, "a\\b", SearchList::Wav, "animals/lion/a\\b.wav"},
  };
  // One buffer serves all rows, so text left over from a longer path would show in the next
  // shorter one.
  TextBuffer path;
  for (const PathCase& c : cases) {
    const SearchList list = build_candidate_path(c.kind, c.token, directories, name, path);
    EXPECT_EQ(list, c.list) << c.token;
    // A dropped token has no path to look up, so only the returned list counts.
    if (list != SearchList::Dropped) {
      EXPECT_EQ(view_of(path), c.path) << c.token;
    }
  }
  // These buffers belong to no RunState, so release_run_state does not reach them.
  release_text(path);
  for (TextBuffer* text :
       {&directories.f_directory, &directories.m_directory, &directories.y_directory})
    release_text(*text);
}

struct MissCase {
  std::string_view config_path;
  std::string_view config;
  std::string_view output;
};

TEST(ResolveReference, WarnsOnlyAboutMissesInTheAnimalsFolder) {
  // No listing is loaded, so each lookup misses and only the path decides. "/walk/walk.ani" has
  // "lk" at offset 8, which is why the same line warns for lk.uca and not for lion.uca.
  // "12/lion.wav" contains the name, but at offset 3. A miss outside the folder becomes a Note,
  // which leaves no text in this output.
  const MissCase cases[] = {
      {"lion.uca", "[Sounds]\nmeow = meow\n",
       "*** Warning: animals/lion/meow.wav is not in ztd.\n"},
      {"lion.uca", "[Sounds]\nx = animals/tiger/meow\n", ""},
      {"lion.uca", "[Animations]\nwalk = walk\n", ""}, // empty directory: /walk/walk.ani
      {"lk.uca", "[Animations]\nwalk = walk\n", "*** Warning: /walk/walk.ani is not in ztd.\n"},
      {"lion.uca", "[Sounds]\nx = a/b\n", ""}, // shorter than 8 + 4 characters
      {".uca", "[Sounds]\nx = a/b\n", "*** Warning: a/b.wav is not in ztd.\n"},
      {"lion.uca", "[Sounds]\nx = 12/lion\n", ""},
  };
  for (const MissCase& c : cases) {
    // The internal name comes from this path, so it decides which misses count as the animal's
    // own.
    TestRun test(c.config_path);
    scan_config_text(test, c.config);
    EXPECT_EQ(test.output, c.output) << c.config;
    // Each row holds one reference, so its count is 1 exactly when a line is expected.
    EXPECT_EQ(test.run.warning_count, c.output.empty() ? 0 : 1) << c.config;
  }
}

TEST(ResolveReference, MarksOnlyTheFirstOfTwoEqualPaths) {
  TestRun test;
  // The two lines differ in case only and are equal once stored in lower case. Both references
  // then find the first entry, and the second stays without its star.
  load_media_text(test, "animals/lion/a.wav\nAnimals/Lion/A.wav\n");
  scan_config_text(test, "[Sounds]\nx = a\ny = A\n");
  EXPECT_EQ(describe_list(test.run.wav_list), "animals/lion/a.wav*\nanimals/lion/a.wav\n");
  EXPECT_EQ(test.output, "");
}

} // namespace
