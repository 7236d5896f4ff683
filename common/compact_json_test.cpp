/*
 * Runs compact_json over a table of documents and compares each result with the exact line
 * expected.
 */
#include "common/compact_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CompactJson, LeavesOutTheBlanksBetweenTokensAndKeepsTheStrings) {
  // In the escaped backslash row, the second backslash uses up the escape, so the next quote
  // closes the string: the blank before it stays, those around the comma go.
  struct Case {
    const char* name;
    std::string document, expected;
  } cases[] = {
      {"a laid-out document", "{\n  \"a\": [\n    1,\n    2\n  ],\r\n\t\"b\": null\n}\n",
       "{\"a\":[1,2],\"b\":null}"},
      {"blanks inside strings", "{ \"a key\": \"two  words \" }", "{\"a key\":\"two  words \"}"},
      {"an escaped quote does not end the string", "[\"say \\\"hi  there\\\" \", 1]",
       "[\"say \\\"hi  there\\\" \",1]"},
      {"an escaped backslash before the closing quote", "[\"C:\\\\ \" , \" x\"]",
       "[\"C:\\\\ \",\" x\"]"},
      {"escaped line ends stay escaped", "[ \"a\\nb\" ]", "[\"a\\nb\"]"},
      {"bytes of UTF-8 as they are", "{ \"n\": \"caf\xc3\xa9 \" }", "{\"n\":\"caf\xc3\xa9 \"}"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, as all rows share one check.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(common::compact_json(c.document), c.expected);
  }
}

} // namespace
