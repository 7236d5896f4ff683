/*
 * Feeds small palette listings and name texts through the stage and compares the printed report,
 * or the run's backslash fields, with what is expected. The table tests give each case fresh
 * texts; the last test keeps one run across two name texts to see what carries over.
 */
#include "tintaudit/image_palettes.h"

#include "tintaudit/tintaudit_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace tintaudit;

// Two palettes in one folder, so that a case can match one and still see the other listed as
// unused.
constexpr std::string_view k_listing = "animals/lion/lion.pal\n"
                                       "animals/lion/mane.pal\n";

struct PalsCase {
  const char* what;
  std::string_view listing;
  std::string_view names;
  std::string_view output; // stage 3 and stage 4
};

TEST(CheckImagePalettes, MarksNamedPalettesAndListsTheRest) {
  // Line ends decide several rows: "gone.pal\r\r\n" loses two characters and keeps one carriage
  // return, so its last four are "pal\r" and it is passed over. In "listed twice", two equal names
  // mark just one of two equal entries, and the other is still printed.
  const PalsCase cases[] = {
      {"case-blind match", k_listing, "Animals/Lion/Lion.PAL\n", "animals/lion/mane.pal\n"},
      {"a missing name is reported as written", k_listing, "Animals/Lion/Gone.PAL\n",
       "***** Error: Animals/Lion/Gone.PAL is not in ztd.\n"
       "animals/lion/lion.pal\nanimals/lion/mane.pal\n"},
      {"three endings", k_listing, "animals/lion/lion.Pal\nanimals/lion/mane.PAL\n", ""},
      {"other ending mix is no name", k_listing, "animals/lion/lion.pAl\n",
       "animals/lion/lion.pal\nanimals/lion/mane.pal\n"},
      {"shortest name", "", "a.pal\n", "***** Error: a.pal is not in ztd.\n"},
      {".pal alone", "", ".pal\n.pal\r\n", ""},
      {"blank after the ending", "", "gone.pal \n", ""},
      {"two carriage returns and a line feed", "", "gone.pal\r\r\n", ""},
      {"carriage return and line feed", "", "gone.pal\r\n",
       "***** Error: gone.pal is not in ztd.\n"},
      {"last line without line end", k_listing, "animals/lion/lion.pal\nanimals/lion/mane.pal", ""},
      {"blank in front", k_listing, " animals/lion/lion.pal\n",
       "***** Error:  animals/lion/lion.pal is not in ztd.\n"
       "animals/lion/lion.pal\nanimals/lion/mane.pal\n"},
      {"missing backslash name", k_listing,
       "gone.pal\nanimals\\lion\\gone.pal\nanimals/lion/lion.pal\n",
       "***** Error: gone.pal is not in ztd.\n***** Error: Pal file path has backslash.\n"},
      {"listed backslash name", "animals\\lion\\a.pal\n", "Animals\\Lion\\A.pal\n", ""},
      {"named twice", k_listing, "animals/lion/lion.pal\nanimals/lion/lion.pal\n",
       "animals/lion/mane.pal\n"},
      {"listed twice", "animals/lion/lion.pal\nanimals/lion/lion.pal\n", "animals/lion/lion.pal\n",
       "animals/lion/lion.pal\n"},
      {"empty pals file", k_listing, "", "animals/lion/lion.pal\nanimals/lion/mane.pal\n"},
  };
  for (const PalsCase& c : cases) {
    EXPECT_EQ(audit_palette_texts(c.listing, "", c.names), c.output) << c.what;
  }
}

TEST(CheckImagePalettes, ADir1SettingMarksNothing) {
  // The folder after "animals/" is lion for both palettes, yet the dir1 value takes neither off
  // the list; only the name given to this stage does.
  EXPECT_EQ(audit_palette_texts(k_listing, "dir1 = lion\n", "animals/lion/mane.pal\n"),
            "animals/lion/lion.pal\n");
}

TEST(CheckImagePalettes, SetsTheBackslashFlagForAMissingNameOnly) {
  TestTintRun test;
  load_palettes_text(test, k_listing);
  check_pals_text(test, "animals/lion/lion.pal\n");
  EXPECT_FALSE(test.run.backslash);
  // The listing has forward slashes, so both names miss: a backslash does not match a slash.
  check_pals_text(test, "animals\\lion\\lion.pal\nanimals\\lion\\x.pal\n");
  EXPECT_TRUE(test.run.backslash);
  EXPECT_EQ(test.run.backslash_origin, findings::origin_in(findings::Input::PalsListing, 1))
      << "the first missing name with backslashes";
  EXPECT_EQ(common::view_of(test.run.backslash_name), "animals\\lion\\lion.pal");
  // Missing backslash names get no error line of their own; up to here they only set the run's
  // fields.
  EXPECT_EQ(test.output, "");
}

} // namespace
