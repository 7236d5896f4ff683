/*
 * Checks shown and should_pause against tables of cases, each run under a SCOPED_TRACE so that a
 * failure names its row.
 */
#include "terminal.h"

#include <gtest/gtest.h>

namespace {

TEST(Shown, WritesControlCharactersAsCaretLetters) {
  struct Case {
    // A view made from a bare literal ends at its first zero byte, so the row that starts with one
    // passes its length, 3.
    std::string_view text, expected;
  } cases[] = {
      {"animals/lion/roar.wav", "animals/lion/roar.wav"}, {"a\x1b]0;owned\x07z", "a^[]0;owned^Gz"},
      {std::string_view("\0\x1f\x7f", 3), "^@^_^?"},      {"tab\there\r\n", "tab^Ihere^M^J"},
      {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"}, // bytes from 0x80 on stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(common::shown(c.text), c.expected);
  }
}

// Apart from the row without a console, each later row changes one argument of the first, and that
// alone must stop the pause.
TEST(ShouldPause, OnlyInAConsoleOpenedForTheProgramAlone) {
  struct Case {
    const char* name;
    unsigned processes;
    bool input, output;
    bool pause;
  } cases[] = {
      {"double-clicked, or files dropped onto it", 1, true, true, true},
      {"started from a console or a script in one", 2, true, true, false},
      {"in a pipeline in a console", 3, true, true, false},
      {"no console at all", 0, false, false, false},
      {"alone, reading no console", 1, false, true, false},
      {"alone, writing elsewhere", 1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(common::should_pause(c.processes, c.input, c.output), c.pause);
  }
}

} // namespace
