#include "common/line_reader.h"

#include "common/failing_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace common;
using Lines = std::vector<std::string>;

// Every line, read in batches of at most `most` (one by one when `most` is 1); each batch is
// copied only after the call, so a view that the call left dangling shows as a wrong line.
Lines read_all(std::string_view text, std::size_t block_size, std::size_t most) {
  LineReader reader = line_reader_for_text(text, block_size);
  Lines lines;
  std::vector<std::string_view> batch(most);
  ReadStatus status;
  while (const std::size_t count = read_lines(reader, batch.data(), most, status)) {
    EXPECT_LE(count, most);
    lines.insert(lines.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(count));
  }
  EXPECT_EQ(status, ReadStatus::End);
  release_line_reader(reader);
  return lines;
}

TEST(LineReader, HandsOutWholePhysicalLinesWhateverTheBlockSize) {
  const std::string long_line = std::string(1000, 'x') + "\n";
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\nb\nc\nd\ne\n", {"a\n", "b\n", "c\n", "d\n", "e\n"}},
      {"a\nb", {"a\n", "b"}},
      {"\n\n\n", {"\n", "\n", "\n"}},
      {"x\r\n\r", {"x\r\n", "\r"}},
      {long_line + "y\n" + long_line, {long_line, "y\n", long_line}},
      {std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
      {std::string("\0\n", 2), {""}},
  };
  for (const std::size_t block_size : {1, 2, 7, 64, 1 << 16}) {
    for (const std::size_t most : {1, 2, 64}) {
      for (const auto& c : cases) {
        EXPECT_EQ(read_all(c.text, block_size, most), c.lines)
            << "block size " << block_size << ", batches of " << most;
      }
    }
  }
}

TEST(LineReader, ReadsATextWithNoDataAtAll) {
  // A default string_view has a null data pointer: nothing may be copied from it.
  EXPECT_EQ(read_all(std::string_view{}, 64, 1), Lines{});
}

TEST(LineReader, TellsAFailedReadFromTheEndAndDropsTheUnfinishedLine) {
  // Reads of 4 bytes: "ab\nc", "d\nef", then the failing read.
  FailingSource source{"ab\ncd\nef\ngh\n", 3};
  LineReader reader = line_reader_for_source(source, 4);
  Lines lines;
  std::string_view line;
  ReadStatus status;
  while ((status = read_line(reader, line)) == ReadStatus::Line) lines.emplace_back(line);
  EXPECT_EQ(status, ReadStatus::ReadFailed);
  EXPECT_EQ(lines, (Lines{"ab\n", "cd\n"}));
  EXPECT_EQ(read_line(reader, line), ReadStatus::ReadFailed) << "the failure stays";
  release_line_reader(reader);
}

TEST(LineReader, TellsAFolderFromAFile) {
  std::FILE* folder = std::fopen("/", "r");
  if (folder == nullptr) GTEST_SKIP() << "this system does not open folders as files";
  LineReader reader = line_reader_for_file(folder);
  std::string_view line;
  EXPECT_EQ(read_line(reader, line), ReadStatus::ReadFailed);
  release_line_reader(reader);
  std::fclose(folder);
}

} // namespace
