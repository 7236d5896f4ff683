/*
 * Runs glob_matches over one table of patterns and texts, each row with its expected answer; a
 * failing row prints both.
 */
#include "common/glob.h"

#include <gtest/gtest.h>

namespace {

TEST(Glob, MatchesWholeNamesWithTheLettersFolded) {
  // In "[]x]" the first ']' belongs to the set, since it directly follows the '['. "*a*b" fails on
  // "aabc" because the 'c' is left over after the 'b'.
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"*.psd", "animals/lion/source.PSD", true},
      {"*.psd", "animals/lion/source.psd.bak", false},
      {"animals/*/src/*", "animals/lion/src/a/b.psd", true},
      {"animals/*/src/*", "animals/src/a", false},
      {"?.wav", "a.wav", true},
      {"?.wav", "ab.wav", false},
      {"[ab]*.txt", "B_notes.TXT", true},
      {"[!ab]*.txt", "b.txt", false},
      {"[a-c]x", "Cx", true},
      {"[a-c]x", "dx", false},
      {"[]x]", "]", true},
      {"a[b", "a[b", true},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"**a**", "xxaxx", true},
      {"*a*b", "aab", true},
      {"*a*b", "aabc", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::glob_matches(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

} // namespace
