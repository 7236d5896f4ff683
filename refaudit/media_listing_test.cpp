/*
 * Feeds small listings through the media stage and compares both resulting lists as text, in
 * listing order. The cases pin down which paths are kept, how they are cut and lower-cased, and
 * which list takes them.
 */
#include "refaudit/media_listing.h"

#include "refaudit/refaudit_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace refaudit;

// One listing with the expected content of both lists, one name per line in the form of
// describe_list.
struct MediaCase {
  const char* what;
  std::string_view config_path;
  std::string_view listing;
  std::string_view ani;
  std::string_view wav;
};

TEST(LoadMediaListing, KeepsTheAnimalsPathsInTwoLists) {
  // The name is matched as a prefix, so lionking passes for lion, and an empty name lets the tiger
  // path through. A trailing blank is part of the path, so "a.wav " goes to the ani list.
  const MediaCase cases[] = {
      {"empty listing", "lion.uca", "", "", ""},
      {"prefix test", "lion.uca",
       "animals/lion/walk.ani\nanimals/lionking/walk.ani\nanimals/tiger/walk.ani\n",
       "animals/lion/walk.ani\nanimals/lionking/walk.ani\n", ""},
      {"14 and 15 characters", "lion.uca", "animals/lion/a\nanimals/lion/ab\n", "animals/lion/ab\n",
       ""},
      {"capitals", "lion.uca", "ANIMALS/LION/ROAR.WAV\nAnimals/Lion/Walk.ANI\n",
       "animals/lion/walk.ani\n", "animals/lion/roar.wav\n"},
      {"line ends", "lion.uca", "animals/lion/a.wav\r\nanimals/lion/b.wav\rjunk\n", "",
       "animals/lion/a.wav\nanimals/lion/b.wav\n"},
      {"last character decides", "lion.uca", "animals/lion/a.wav \nanimals/lion/a.wax\n",
       "animals/lion/a.wav \nanimals/lion/a.wax\n", ""},
      {"blank and line-end lines", "lion.uca", "\n\r\n\r animals/lion/x.wav\n", "", ""},
      {"empty internal name", ".uca", "animals/tiger/x.wav\nshort.wav\n", "",
       "animals/tiger/x.wav\n"},
      {"duplicate path", "lion.uca", "animals/lion/a.wav\nanimals/lion/a.wav\n", "",
       "animals/lion/a.wav\nanimals/lion/a.wav\n"},
      {"no final line feed", "lion.uca", "animals/lion/a.wav", "", "animals/lion/a.wav\n"},
  };
  for (const MediaCase& c : cases) {
    // A fresh run for each case, since the lists grow with each load.
    TestRun test(c.config_path);
    load_media_text(test, c.listing);
    EXPECT_EQ(describe_list(test.run.ani_list), c.ani) << c.what;
    EXPECT_EQ(describe_list(test.run.wav_list), c.wav) << c.what;
    EXPECT_EQ(test.output, "") << c.what;
  }
}

TEST(LoadMediaListing, KeepsAPathLongerThanAnyBufferWhole) {
  // 13 + 500 + 6 = 519 characters, far beyond the 64-byte blocks of the test reader.
  const std::string path = "animals/lion/" + std::string(500, 'd') + "/x.wav";
  TestRun test;
  load_media_text(test, path + "\n");
  EXPECT_EQ(describe_list(test.run.wav_list), path + "\n");
  EXPECT_EQ(describe_list(test.run.ani_list), "");
}

} // namespace
