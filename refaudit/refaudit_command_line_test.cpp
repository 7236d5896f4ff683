/*
 * Checks the argument rules and the internal name with tables of inputs and expected results. The
 * tables cover the edges: too few or extra arguments, "-c" as a file name, and paths without a
 * usable base name.
 */
#include "refaudit/refaudit_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace refaudit;

// A null first_file means that the usage case leaves no file to compare.
struct ModeCase {
  std::vector<const char*> argv;
  bool usage;
  bool compact;
  const char* first_file; // the unzip list file
};

TEST(ReadCommandLine, FollowsTheArgumentTable) {
  // "-c" is a switch only as the first argument, in exactly that spelling, and with four files
  // after it. With three after it, it is the media listing itself.
  const ModeCase cases[] = {
      {{"refaudit"}, true, false, nullptr},
      {{"refaudit", "a", "b", "c"}, true, false, nullptr},
      {{"refaudit", "-c", "b", "c", "d"}, false, false, "-c"},
      {{"refaudit", "a", "b", "c", "d"}, false, false, "a"},
      {{"refaudit", "-c", "a", "b", "c", "d"}, false, true, "a"},
      {{"refaudit", "-c", "a", "b", "c", "d", "e"}, false, true, "a"},
      {{"refaudit", "-C", "a", "b", "c", "d"}, false, false, "-C"},
      {{"refaudit", "a", "b", "c", "d", "-c"}, false, false, "a"},
      {{"refaudit", "-cx", "a", "b", "c", "d"}, false, false, "-cx"},
  };
  for (const ModeCase& c : cases) {
    const Arguments arguments = read_command_line(static_cast<int>(c.argv.size()), c.argv.data());
    // The joined arguments name the failing row in the test's message.
    std::string row;
    for (const char* arg : c.argv) row += std::string(arg) + " ";
    SCOPED_TRACE(row);
    EXPECT_EQ(arguments.usage, c.usage);
    EXPECT_EQ(arguments.compact, c.compact);
    if (c.first_file != nullptr) {
      EXPECT_STREQ(arguments.media_listing, c.first_file);
    }
  }
}

// The switch shifts each file by one place; the seventh argument has no effect.
TEST(ReadCommandLine, CompactModeTakesArgumentsTwoToFive) {
  const char* argv[] = {"refaudit", "-c", "media", "txt", "saved", "lion.uca", "ignored"};
  const Arguments arguments = read_command_line(7, argv);
  EXPECT_STREQ(arguments.txt_listing, "txt");
  EXPECT_STREQ(arguments.tintaudit_output, "saved");
  EXPECT_STREQ(arguments.config_file, "lion.uca");
}

TEST(DeriveInternalName, TakesUpToEightLowerCasedCharactersBeforeTheFirstDot) {
  // Only '/' separates directories here, so a backslash or a drive prefix stays in the name and
  // counts towards the eight. Bytes outside ASCII pass through unchanged while the letters after
  // them are lower-cased.
  const std::pair<const char*, const char*> cases[] = {
      {"data/Lion.uca", "lion"},
      {"Elephants2.ai", "elephant"},
      {"ABC", "abc"},
      {"x/.uca", ""},
      {"dir/", ""},
      {"Dir/Sub/LionKing.uca", "lionking"},
      {"ab.cd.uca", "ab"},
      {"VeryLongName", "verylong"},
      {"dir\\lion.uca", "dir\\lion"},
      {"c:Lion.uca", "c:lion"},
      {"\xc3\x84Lion.uca", "\xc3\x84lion"},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(view_of(derive_internal_name(path)), expected) << path;
  }
}

} // namespace
