/*
 * Checks that buffered output arrives whole and in order, and that a failed write is remembered.
 */
#include "common/output.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace common;

TEST(Output, CollectsTextsOfEverySizeInOrder) {
  std::string captured;
  auto out = std::make_unique<Output>();
  output_to_string(*out, &captured);
  // Behind the "a" already held, this text forces three flushes inside write_text and leaves 6
  // bytes in the buffer.
  const std::string big(3 * sizeof out->buffer + 5, 'x');
  std::string expected;
  for (const std::string& text : {std::string("a"), big, std::string(), std::string("b\n")}) {
    write_text(*out, text);
    expected += text;
  }
  write_number(*out, -42);
  expected += "-42";
  EXPECT_TRUE(flush_output(*out));
  EXPECT_EQ(captured, expected);
}

TEST(Output, RemembersAFailedWriteAndWritesNothingAfterIt) {
  // Writes to /dev/full fail for lack of space, and the unbuffered stream lets the flush see that
  // at once.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full on this system";
  auto out = std::make_unique<Output>();
  output_to_file(*out, full, 9);
  write_text(*out, "lost\n");
  EXPECT_FALSE(flush_output(*out));
  EXPECT_TRUE(out->lost);
  write_text(*out, "also lost\n");
  EXPECT_FALSE(flush_output(*out));
  EXPECT_EQ(out->lost_output_code, 9);
  std::fclose(full);
}

} // namespace
