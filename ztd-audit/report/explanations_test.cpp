// The kinds as --explain tells of them: the README's table of what each kind means holds the
// program's own texts, and the lines that the texts are broken into.
#include "ztd-audit/report/explanations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace ztd_audit {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// The rows `| `NAME` | TEXT |` of the table below the README's heading `heading`.
Rows readme_table(const std::string& heading) {
  std::ifstream readme(README_PATH);
  EXPECT_TRUE(readme.is_open()) << README_PATH;
  Rows rows;
  bool below = false, in_table = false;
  for (std::string line; std::getline(readme, line);) {
    // The heading must match the whole line; everything before it is skipped.
    if (!below) {
      below = line == heading;
      continue;
    }
    const bool table_line = line.compare(0, 1, "|") == 0;
    // The first line after the table that doesn't start with a bar ends the reading, so later
    // tables are not mixed in.
    if (in_table && !table_line) break;
    in_table = table_line;
    // Passes over the table's header and its rule, which have no backquoted name.
    if (line.compare(0, 3, "| `") != 0) continue;
    const std::size_t name_end = line.find("` | ");
    if (name_end == std::string::npos || line.size() < name_end + 6) {
      ADD_FAILURE() << "not a row of a kind: " << line;
      continue;
    }
    // For "| `a` | b |" name_end is 4: the name is 1 byte from 3, and the text 11 - 4 - 4 - 2 = 1
    // byte from 8.
    rows.emplace_back(line.substr(3, name_end - 3),
                      line.substr(name_end + 4, line.size() - name_end - 4 - 2));
  }
  EXPECT_TRUE(below) << "no heading " << heading;
  return rows;
}

TEST(Explanations, TheReadmeTellsEveryKindInTheProgramsWords) {
  Rows expected;
  for (const ExplainedKind& kind : explained_kinds())
    expected.emplace_back(kind.name, std::string(kind.explanation));
  // Compares whole lists, so a missing, extra or reordered row fails as well as a changed word.
  EXPECT_EQ(readme_table("### What each kind means"), expected);
}

TEST(Explanations, KnowsNoOtherName) {
  // Matching is exact and respects case. Only hints take the hint/ prefix, so a finding's name
  // behind it is unknown, and so is the prefix alone.
  for (const char* unknown :
       {"", "hint/", "hint/missing_file", "Missing_File", "missing", "hint/hint/value_cut"})
    EXPECT_FALSE(is_explained_kind(unknown)) << unknown;
  EXPECT_EQ(explanation_text("missing"), "");
}

TEST(Explanations, BreaksATextAtBlanksWithinItsWidth) {
  const struct {
    const char* name;
    const char* text;
    // used counts toward the first line only, and indent toward the lines after it.
    std::size_t used, indent, width;
    const char* lines;
  } rows[] = {
      {"what fits stays one line", "a b c", 0, 0, 5, "a b c\n"},
      {"a word that would pass the width starts a line", "aa bb cc", 0, 0, 5, "aa bb\ncc\n"},
      {"a word longer than the width stays whole", "a abcdefgh b", 0, 0, 5, "a\nabcdefgh\nb\n"},
      {"after what the line holds, and indented below", "aa bb cc", 4, 2, 9, "aa bb\n  cc\n"},
      {"runs of blanks are one", "a  b", 0, 0, 10, "a b\n"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(wrapped(row.text, row.used, row.indent, row.width), row.lines) << row.name;
}

} // namespace
} // namespace ztd_audit
