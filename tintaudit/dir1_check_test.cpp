#include "dir1_check.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FindDir1Value, ReadsTheSettingGrammar) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"dir1=lion\n", "lion"},
      {" \tdir1 \t= \tLion ; comment\r\n", "Lion"},
      {"dir1 == x\n", "="},
      {"dir1 = a=b\n", "a=b"},
      {"dir1 = \"q\"\x0b\xff\n", "\"q\"\x0b\xff"},
      {"DIR1 = lion\n", ""},
      {"Dir1 = lion\n", ""},
      {"xdir1 = lion\n", ""},
      {"dir10 = lion\n", ""},
      {"dir1 lion\n", ""},
      {"dir1 =\n", ""},
      {"dir1 = ;lion\n", ""},
      {"dir1 = \r\n", ""},
      {"  \n", ""},
      {"dir1", ""},
  };
  for (const auto& [line, value] : cases) EXPECT_EQ(find_dir1_value(line), value) << line;
}

struct Dir1Case {
  std::string_view listing;
  std::string_view settings;
  std::string_view errors;
};

TEST(CheckDir1Settings, MatchesTheStartOfGroupHeadsOnly) {
  const std::string_view two_heads = "animals/abcdefgh/a.pal\nanimals/abc/x.pal\n";
  const std::string_view one_group = "animals/abcdefgh/a.pal\nanimals/abcdefgh/b.pal\n";
  const std::string_view long_member = "animals/abcdefgh/a.pal\nanimals/abcdefghij/z.pal\n";
  const std::string_view zeta =
      "animals/zzzzzzzz/a.pal\nanimals/aaaaaaaa/b.pal\nanimals/mmm/c.pal\n";
  const Dir1Case cases[] = {
      {two_heads, "dir1 = abcdefgh\ndir1 = abc\ndir1 = ab\ndir1 = abcdefgh/a\n", ""},
      {one_group, "dir1 = abcdefgh/b\n",
       "***** Error: \".ani\" dir1 setting of abcdefgh/b is not in ztd.\n"},
      {long_member, "dir1 = abcdefghij\ndir1 = abcdefgh\n",
       "***** Error: \".ani\" dir1 setting of abcdefghij is not in ztd.\n"},
      {"animals/abc/x.pal\n", "dir1 = abc/x.pal.old\n",
       "***** Error: \".ani\" dir1 setting of abc/x.pal.old is not in ztd.\n"},
      {"", "dir1 = a\ndir1 = a\n",
       "***** Error: \".ani\" dir1 setting of a is not in ztd.\n"
       "***** Error: \".ani\" dir1 setting of a is not in ztd.\n"},
      {two_heads, "dir1 = MyDir\n", "***** Error: \".ani\" dir1 setting of mydir is not in ztd.\n"},
      {two_heads, "dir1 = ABC\n", ""},
      {zeta, "dir1 = mmm/c\ndir1 = zzz\ndir1 = aaaaaaaa/b.pal\ndir1 = b\ndir1 = \xff\n",
       "***** Error: \".ani\" dir1 setting of b is not in ztd.\n"
       "***** Error: \".ani\" dir1 setting of \xff is not in ztd.\n"},
  };
  const std::string_view shared_keys = "animals/lion/d12/a.pal\nanimals/lion/d7/b.pal\n"
                                       "animals/lion/d120/c.pal\nanimals/other/q.pal\n"
                                       "animals/lion/d1200/x/y/z/long.pal\n"
                                       "animals/abcdefg\n";
  const Dir1Case key_cases[] = {
      {shared_keys,
       "dir1 = lion/d120\ndir1 = lion/d1200/x/y/z/l\ndir1 = LION/D12/\ndir1 = abcdefg\n"
       "dir1 = lion/d12\ndir1 = lion/d1\n",
       ""},
      {shared_keys,
       "dir1 = lion/d121\ndir1 = lion/d1200/x/y/z/m\ndir1 = abcdefgh\ndir1 = lion/d120/c.pal/\n",
       "***** Error: \".ani\" dir1 setting of lion/d121 is not in ztd.\n"
       "***** Error: \".ani\" dir1 setting of lion/d1200/x/y/z/m is not in ztd.\n"
       "***** Error: \".ani\" dir1 setting of abcdefgh is not in ztd.\n"
       "***** Error: \".ani\" dir1 setting of lion/d120/c.pal/ is not in ztd.\n"},
  };
  for (const Dir1Case& c : {cases[0], cases[1], cases[2], cases[3], cases[4], cases[5], cases[6],
                            cases[7], key_cases[0], key_cases[1]}) {
    TestTintRun test;
    load_palettes_text(test, c.listing);
    check_dir1_text(test, c.settings);
    EXPECT_EQ(test.output, c.errors) << c.settings;
    EXPECT_EQ(describe_palettes(test.run.palettes).find('*'), std::string::npos)
        << "no entry is used";
  }
}

TEST(CheckDir1Settings, AnswersTheSameAsLookupsOfALengthGrowInNumber) {
  // Forty heads of distinct keys, and settings of seven lengths asked again and again: the first
  // lookups of a length search the sorted keys, later ones may use a set of folder starts, and
  // lengths past the first few never get one. Every round must give the same errors.
  std::string listing;
  for (int i = 0; i < 40; ++i) listing += "animals/lion/d" + std::to_string(i * 7) + "/a.pal\n";
  const std::string_view round = "dir1 = l\ndir1 = lion/d\ndir1 = lion/d7\ndir1 = lion/d8/\n"
                                 "dir1 = lion/d14\ndir1 = lion/d15/\ndir1 = lion/d273/\n"
                                 "dir1 = lion/d273/a\ndir1 = lion/d27/a\ndir1 = lion/d273/a.pal\n"
                                 "dir1 = lion/d273/a.pa\ndir1 = lion/d273/a.pals\ndir1 = m\n";
  const std::string_view errors =
      "***** Error: \".ani\" dir1 setting of lion/d8/ is not in ztd.\n"
      "***** Error: \".ani\" dir1 setting of lion/d15/ is not in ztd.\n"
      "***** Error: \".ani\" dir1 setting of lion/d27/a is not in ztd.\n"
      "***** Error: \".ani\" dir1 setting of lion/d273/a.pals is not "
      "in ztd.\n"
      "***** Error: \".ani\" dir1 setting of m is not in ztd.\n";
  std::string settings, expected;
  for (int i = 0; i < 20; ++i) {
    settings += round;
    expected += errors;
  }
  TestTintRun test;
  load_palettes_text(test, listing);
  check_dir1_text(test, settings);
  EXPECT_EQ(test.output, expected);
}

} // namespace
