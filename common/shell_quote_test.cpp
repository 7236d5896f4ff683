/*
 * Runs one table of words through posix_quoted, windows_quoted and quoted_for, so that each row
 * fixes both quoted forms and the choice between them.
 */
#include "common/shell_quote.h"

#include <gtest/gtest.h>

namespace {

// For it's the POSIX form closes its quotes before the ', writes the ' escaped outside them and
// opens them again, as nothing can be escaped inside single quotes.
TEST(ShellQuote, QuotesOnlyWhatTheShellWouldSplitOrChange) {
  struct Case {
    std::string_view word, posix, windows;
  } cases[] = {
      {"clean", "clean", "clean"},
      {"lion-1.0/src_2", "lion-1.0/src_2", "lion-1.0/src_2"},
      {"Red Panda src", "'Red Panda src'", "\"Red Panda src\""},
      {"", "''", "\"\""},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"''", "''\\'''\\'''", "\"''\""},
      {"$HOME", "'$HOME'", "\"$HOME\""},
      {"a;b&c|d", "'a;b&c|d'", "\"a;b&c|d\""},
      {"a=b,c", "a=b,c", "\"a=b,c\""}, // cmd splits its arguments at = and ,
      {"*.ztd", "'*.ztd'", "\"*.ztd\""},
      {"~lion", "'~lion'", "~lion"},
      {"C:\\mods\\lion", "'C:\\mods\\lion'", "C:\\mods\\lion"},
      {"(x)", "'(x)'", "\"(x)\""},
      {"100%", "100%", "\"100%\""}, // cmd expands %NAME%
      {"a^b", "'a^b'", "\"a^b\""},  // cmd's escape
      {"a`b", "'a`b'", "\"a`b\""},  // PowerShell's escape
      {"a\tb\nc", "'a\tb\nc'", "\"a\tb\nc\""},
      {"caf\xc3\xa9", "'caf\xc3\xa9'", "caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    // A failed EXPECT_EQ does not end the loop, so the trace tells which word failed.
    SCOPED_TRACE(std::string(c.word));
    EXPECT_EQ(common::posix_quoted(c.word), c.posix);
    EXPECT_EQ(common::windows_quoted(c.word), c.windows);
    EXPECT_EQ(common::quoted_for(common::Shell::Posix, c.word), c.posix);
    EXPECT_EQ(common::quoted_for(common::Shell::Windows, c.word), c.windows);
  }
}

} // namespace
