#include "terminal.h"

#include <gtest/gtest.h>

namespace {

TEST(Shown, WritesControlCharactersAsCaretLetters) {
  struct Case {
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

} // namespace
