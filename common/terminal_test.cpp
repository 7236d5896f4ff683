/*
 * Checks the terminal helpers that need no real terminal: the caret forms of control characters,
 * the line written through the fixed buffer, and the decision to pause. The line is tested through
 * a temporary file, since write_shown_line gives its result only to a stream.
 */
#include "common/terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(Shown, WritesControlCharactersAsCaretLetters) {
  struct Case {
    // The row with a NUL gives its length, 3, because a view made from the bare literal would end
    // at that NUL.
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

// What write_shown_line puts in a file.
std::string written_line(std::string_view prefix, std::string_view text) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return "no temporary file";
  common::write_shown_line(file, {prefix, text});
  // A stream that was written must be repositioned before it is read; this also flushes the line.
  std::rewind(file);
  std::string written;
  // c stays an int so that a byte 0xff is not taken for EOF.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) written += static_cast<char>(c);
  std::fclose(file);
  return written;
}

TEST(WriteShownLine, EndsTheOneLineThatItWrites) {
  // Longer than its buffer, with a control character across the buffer's end.
  const std::string long_text = std::string(1021, 'a') + "\n" + std::string(3000, '\r');
  // After the prefix "x: " the 1021 letters fill the 1024 bytes exactly, so ^J forces the first
  // write; the 6000 bytes of ^M force more.
  std::string long_shown = std::string(1021, 'a') + "^J";
  for (int i = 0; i < 3000; ++i) long_shown += "^M";
  struct Case {
    std::string_view prefix, text;
    // Owns its text, since the last row is built from temporaries that a view would outlive.
    std::string expected;
  } cases[] = {
      {"ztd-audit: ", "lion.ztd: a\nb.ani: encrypted",
       "ztd-audit: lion.ztd: a^Jb.ani: encrypted\n"},
      {"", "", "\n"},
      {"p\x1b: ", "caf\xc3\xa9\x7f", "p^[: caf\xc3\xa9^?\n"},
      {"x: ", long_text, "x: " + long_shown + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.substr(0, 40)));
    EXPECT_EQ(written_line(c.prefix, c.text), c.expected);
  }
}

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
  // Each of the three conditions is broken by some row while the other two hold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(common::should_pause(c.processes, c.input, c.output), c.pause);
  }
}

} // namespace
