/*
 * Tests the dir1 stage from the parsing of one line up to whole listings. The table tests load a
 * palette listing into a fresh run, check settings against it and compare the error text or the
 * entries marked as keepers. The last test drives the line reader directly, to see what is still
 * reported when a read fails midway.
 */
#include "tintaudit/dir1_check.h"

#include "common/failing_source.h"
#include "tintaudit/tintaudit_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tintaudit;

TEST(FindDir1Value, ReadsTheSettingGrammar) {
  // An empty result stands both for a line that is no setting and for a setting without a value.
  // Only the first '=' separates, so a second one belongs to the value; the key must be in lower
  // case, and \x0b and \xff do not end a value.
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
  // The names differ within characters 8 to 15, "abcdefgh" against "abc/x.pa", so both are heads.
  // A value may stop inside a folder's name or run on into the file's.
  const std::string_view two_heads = "animals/abcdefgh/a.pal\nanimals/abc/x.pal\n";
  const std::string_view one_group = "animals/abcdefgh/a.pal\nanimals/abcdefgh/b.pal\n";
  // Both names have "abcdefgh" in characters 8 to 15 and form one group. The second is no head, so
  // abcdefghij is an error although its folder is listed.
  const std::string_view long_member = "animals/abcdefgh/a.pal\nanimals/abcdefghij/z.pal\n";
  // The heads are not in alphabetical order here, and values must be found all the same. The value
  // b fails because it begins only a file name, not what follows "animals/".
  const std::string_view zeta =
      "animals/zzzzzzzz/a.pal\nanimals/aaaaaaaa/b.pal\nanimals/mmm/c.pal\n";
  // Three names share "lion/d12" in characters 8 to 15, yet each is a head because another group
  // stands between them. They differ only after those eight characters, so a lookup has to compare
  // further. The last name has just seven characters there: abcdefg finds it, abcdefgh does not.
  const std::string_view shared_starts = "animals/lion/d12/a.pal\nanimals/lion/d7/b.pal\n"
                                         "animals/lion/d120/c.pal\nanimals/other/q.pal\n"
                                         "animals/lion/d1200/x/y/z/long.pal\n"
                                         "animals/abcdefg\n";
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
      {shared_starts,
       "dir1 = lion/d120\ndir1 = lion/d1200/x/y/z/l\ndir1 = LION/D12/\ndir1 = abcdefg\n"
       "dir1 = lion/d12\ndir1 = lion/d1\n",
       ""},
      {shared_starts,
       "dir1 = lion/d121\ndir1 = lion/d1200/x/y/z/m\ndir1 = abcdefgh\ndir1 = lion/d120/c.pal/\n",
       "***** Error: \".ani\" dir1 setting of lion/d121 is not in ztd.\n"
       "***** Error: \".ani\" dir1 setting of lion/d1200/x/y/z/m is not in ztd.\n"
       "***** Error: \".ani\" dir1 setting of abcdefgh is not in ztd.\n"
       "***** Error: \".ani\" dir1 setting of lion/d120/c.pal/ is not in ztd.\n"},
  };
  for (const Dir1Case& c : cases) {
    SCOPED_TRACE(c.settings);
    TestTintRun test;
    load_palettes_text(test, c.listing);
    check_dir1_text(test, c.settings);
    EXPECT_EQ(test.output, c.errors);
    // A setting that finds its folder must still leave the folder's palettes unmarked as used.
    EXPECT_EQ(describe_palettes(test.run.palettes).find('*'), std::string::npos)
        << "no entry is used";
  }
}

TEST(CheckDir1Settings, MarksTheEntriesThatKeepEachSettingFound) {
  // Groups by characters 8 to 15: [lionking/a.pal] [tiger/t.pal] [lionking/z.pal, b.pal]
  // [lion/q.pal] [lionking/spots/s.pal]. "lionking/z" is found at the third head, which stays a
  // head only while the entry before it stays: without tiger/t.pal the two lionking groups would be
  // one, headed by a.pal. Values longer and shorter than the index's numbers, in any case, are
  // marked alike; a value found nowhere marks nothing.
  const std::string_view listing = "animals/lionking/a.pal\nanimals/tiger/t.pal\n"
                                   "animals/lionking/z.pal\nanimals/lionking/b.pal\n"
                                   "animals/lion/q.pal\nanimals/lionking/spots/s.pal\n";
  // A found value marks its head and the entry just before it: lion/ finds q.pal, which follows
  // b.pal. The value lionking begins three heads, but only the first is marked, and nothing stands
  // before that one. The value lionking/b marks nothing, since b.pal is in a group headed by
  // z.pal.
  const struct {
    std::string_view settings;
    std::string_view keepers; // the entries marked, by their file names
  } cases[] = {
      {"dir1 = lionking/z\n", "t z "},
      {"dir1 = LIONKING/Z.PAL\n", "t z "},
      {"dir1 = tiger\n", "a t "},
      {"dir1 = lionking\n", "a "},
      {"dir1 = lion/\n", "b q "},
      {"dir1 = lionking/spots/s.p\n", "q s "},
      {"dir1 = lionking/b\ndir1 = zebra\n", ""},
      {"dir1 = lion/q.pal.old\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    TestTintRun test;
    // Must be set before the check, because start_dir1_check passes it on when it builds the
    // index.
    test.run.mark_dir1_keepers = true;
    load_palettes_text(test, listing);
    check_dir1_text(test, c.settings);
    std::string keepers;
    // Records are reached by byte offset, each giving the offset of the next, so the letters come
    // out in listing order whatever the order of marking.
    for (std::size_t offset = 0; offset < test.run.palettes.records.size;) {
      const common::Record entry = common::record_at(test.run.palettes.records, offset);
      if (*entry.flags & k_keeps_dir1)
        keepers += std::string(entry.name.substr(entry.name.rfind('/') + 1, 1)) + " ";
      offset = entry.next;
    }
    EXPECT_EQ(keepers, c.keepers);
  }
}

TEST(CheckDir1Settings, AFailedLaterReadStopsAfterTheErrorsOfTheLinesReadBeforeIt) {
  // Blocks of 8 bytes: "dir1 = a" and "\ndir1 = " come first, the third read fails.
  common::FailingSource source{"dir1 = a\ndir1 = b\ndir1 = c\n", 3};
  common::LineReader reader = common::line_reader_for_source(source, 8);
  TestTintRun test;
  // The second block completes the line of a but brings no value for the next setting, so b is not
  // reported. The error for a still comes out because the stage is finished even after a failed
  // read.
  EXPECT_EQ(check_dir1_settings(reader, test.run), StageFailure::ReadFailed);
  common::release_line_reader(reader);
  // Findings are written through a buffer, so the text is complete only after this flush.
  common::flush_output(*test.out);
  EXPECT_EQ(test.output, "***** Error: \".ani\" dir1 setting of a is not in ztd.\n");
}

} // namespace
