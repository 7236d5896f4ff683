#include "line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Every line, read in batches of at most `most`; each batch is copied only after the call, so a
// view that the call left dangling shows as a wrong line.
Lines read_in_batches(std::string_view text, std::size_t block_size, std::size_t most) {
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

TEST(LineReader, HandsOutBatchesOfLinesThatStayValidTogether) {
  const std::string long_line = std::string(300, 'x') + "\n";
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\nb\nc\nd\ne\n", {"a\n", "b\n", "c\n", "d\n", "e\n"}},
      {"a\nb", {"a\n", "b"}},
      {"\n\n\n", {"\n", "\n", "\n"}},
      {long_line + "y\n" + long_line, {long_line, "y\n", long_line}},
      {std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
  };
  for (const std::size_t block_size : {1, 2, 7, 64, 1 << 16}) {
    for (const std::size_t most : {1, 2, 64}) {
      for (const auto& c : cases) {
        EXPECT_EQ(read_in_batches(c.text, block_size, most), c.lines)
            << "block size " << block_size << ", batches of " << most;
      }
    }
  }
}

} // namespace
