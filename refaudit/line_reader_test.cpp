/*
 * Checks that lines come back whole whatever the block size, and that a failed read differs from
 * the end of the text. read_all makes a reader, drains it and releases it; the tests compare its
 * lines with a table or call read_line directly on an opened folder.
 */
#include "line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Any status but Line ends the loop, so a failed read would show here only as missing lines.
std::vector<std::string> read_all(std::string_view text, std::size_t block_size) {
  LineReader reader = line_reader_for_text(text, block_size);
  std::vector<std::string> lines;
  std::string_view line;
  while (read_line(reader, line) == ReadStatus::Line) lines.emplace_back(line);
  release_line_reader(reader);
  return lines;
}

using Lines = std::vector<std::string>;

// A NUL cuts its line, and the rest up to the line feed is dropped: "ab\0cd\nef\n" gives "ab" and
// "ef\n". Such texts need an explicit length, 9 here, because a bare literal would end at the NUL.
TEST(LineReader, HandsOutWholePhysicalLinesWhateverTheBlockSize) {
  const std::string long_line = std::string(1000, 'x') + "\n";
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\nb", {"a\n", "b"}},
      {"\n\n", {"\n", "\n"}},
      {"x\r\n\r", {"x\r\n", "\r"}},
      {long_line + "y\n", {long_line, "y\n"}},
      {std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
      {std::string("\0\n", 2), {""}},
  };
  for (const std::size_t block_size : {1, 2, 7, 64, 1 << 16}) {
    for (const auto& c : cases) {
      EXPECT_EQ(read_all(c.text, block_size), c.lines) << "block size " << block_size;
    }
  }
}

TEST(LineReader, ReadsATextWithNoDataAtAll) {
  // A default string_view has a null data pointer: nothing may be copied from it.
  EXPECT_EQ(read_all(std::string_view{}, 64), Lines{});
}

TEST(LineReader, TellsAFailedReadFromTheEnd) {
  // Where fopen accepts a folder, the error comes only with the first read, which is the case
  // wanted here.
  std::FILE* folder = std::fopen("/", "r");
  if (folder == nullptr) GTEST_SKIP() << "this system does not open folders as files";
  LineReader reader = line_reader_for_file(folder);
  std::string_view line;
  EXPECT_EQ(read_line(reader, line), ReadStatus::ReadFailed);
  EXPECT_TRUE(reader.failed);
  release_line_reader(reader);
  std::fclose(folder);
}

} // namespace
