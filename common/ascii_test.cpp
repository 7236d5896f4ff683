#include "common/ascii.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace common;

TEST(Ascii, LowerCasesAWordAsEachOfItsBytes) {
  // Every byte value in every position of a word, beside neighbours that are letters and not.
  for (int value = 0; value < 256; ++value) {
    for (int position = 0; position < 8; ++position) {
      for (const char neighbour : {'A', 'z', '\0', '\x80', '@'}) {
        char bytes[8];
        std::memset(bytes, neighbour, sizeof bytes);
        bytes[position] = static_cast<char>(value);
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        word = lower_cased_word(word);
        char lowered[8];
        std::memcpy(lowered, &word, 8);
        for (int i = 0; i < 8; ++i)
          ASSERT_EQ(lowered[i], to_lower_ascii(bytes[i])) << "byte " << value << " at " << position;
      }
    }
  }
}

TEST(Ascii, FoldsOnlyTheLettersAToZ) {
  std::string all;
  for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
  std::string lowered(all.size(), '\0');
  copy_lower_cased(lowered.data(), all);
  for (int value = 0; value < 256; ++value) {
    const char expected =
        value >= 'A' && value <= 'Z' ? static_cast<char>(value + 32) : static_cast<char>(value);
    EXPECT_EQ(lowered[static_cast<std::size_t>(value)], expected) << value;
  }
  EXPECT_TRUE(equals_ignoring_case("Animals/Lion.PAL", "animals/lion.pal"));
  EXPECT_FALSE(equals_ignoring_case("\xc4", "\xe4")); // no letters beyond ASCII
  EXPECT_FALSE(equals_ignoring_case("a", "ab"));
  EXPECT_TRUE(starts_with_ignoring_case("LIONKING", "lion"));
  EXPECT_FALSE(starts_with_ignoring_case("lio", "lion"));
}

TEST(Ascii, LowerCasedCopiesWriteEveryByteOfTheirLengthAndNoMore) {
  // Every length from none to three words and a bit, so that each end of a word and each short
  // tail is met; the bytes around the copy must stay as they were.
  const std::string text = "AnImAlS/LiOn/D12/P3.PaL-XYZ";
  for (std::size_t size = 0; size <= text.size(); ++size) {
    std::string target(size + 2, '#');
    copy_lower_cased(target.data() + 1, std::string_view(text).substr(0, size));
    std::string expected = "#";
    for (std::size_t i = 0; i < size; ++i) expected += to_lower_ascii(text[i]);
    EXPECT_EQ(target, expected + "#") << size;
  }
}

TEST(Ascii, CutsLineEnds) {
  const struct {
    std::string_view line, up_to_end, without_end;
  } cases[] = {
      {"a\n", "a", "a"},       {"a\r\n", "a", "a"}, {"a\rb\n", "a", "a\rb"},
      {"a\r\r\n", "a", "a\r"}, {"a", "a", "a"},     {"\n", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(up_to_line_end(c.line), c.up_to_end) << c.line;
    EXPECT_EQ(without_line_end(c.line), c.without_end) << c.line;
  }
}

} // namespace
