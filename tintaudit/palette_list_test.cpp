/*
 * Loads small listings and compares the kept entries, as describe_palettes prints them, with the
 * expected text, where '>' marks the head of each directory group.
 */
#include "tintaudit/palette_list.h"

#include "tintaudit/tintaudit_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace tintaudit;

TEST(LoadPaletteList, CutsTheListingIntoRunsOfEqualGroupKeys) {
  // The key is the eight characters after "animals/". For abc/x.pal and abc/y.pal these are
  // "abc/x.pa" and "abc/y.pa", so one folder gives two groups, while abcdefgh and abcdefghij share
  // a key and form one. A key that returns after another starts a new group. "animals/lion/a" has
  // 14 characters and is dropped; "animals/lion/ab" has 15 and stays.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"animals/abcdefgh/a.pal\nanimals/abcdefgh/b.pal\n",
       ">animals/abcdefgh/a.pal\nanimals/abcdefgh/b.pal\n"},
      {"animals/abc/x.pal\nanimals/abc/y.pal\n", ">animals/abc/x.pal\n>animals/abc/y.pal\n"},
      {"animals/abcdefgh/a.pal\nanimals/abcdefgx/c.pal\nanimals/abcdefgh/d.pal\n",
       ">animals/abcdefgh/a.pal\n>animals/abcdefgx/c.pal\n>animals/abcdefgh/d.pal\n"},
      {"animals/abcdefgh/a.pal\nanimals/abcdefghij/z.pal\n",
       ">animals/abcdefgh/a.pal\nanimals/abcdefghij/z.pal\n"},
      // 15 and 16 characters: the terminating zero of the shorter name is part of its key.
      {"animals/abcdefg\nanimals/abcdefgh\nanimals/abcdefg\n",
       ">animals/abcdefg\n>animals/abcdefgh\n>animals/abcdefg\n"},
      {"animals/lion/a\nanimals/lion/ab\n", ">animals/lion/ab\n"},
      {"Animals/Lion/Lion.PAL\r\n", ">animals/lion/lion.pal\n"},
      {"animals/lion/lion.pal\rtail\nanimals/lio\r/x.pal\n\n\r\n", ">animals/lion/lion.pal\n"},
      {"animals/lion/a.pal \nanimals/lion/a.pal\n", ">animals/lion/a.pal \nanimals/lion/a.pal\n"},
  };
  for (const auto& [listing, expected] : cases) {
    TestTintRun test;
    load_palettes_text(test, listing);
    EXPECT_EQ(describe_palettes(test.run.palettes), expected) << listing;
    // Loading alone reports nothing, even for lines it drops.
    EXPECT_EQ(test.output, "");
  }
}

} // namespace
