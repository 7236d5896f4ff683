#pragma once
// For tests: a source of bytes that hands out a text in reads of the reader's block size and
// fails the read numbered `failing_read` (counting from 1), as a disk error would.
#include "common/line_reader.h"

#include <algorithm>
#include <string_view>

namespace common {

struct FailingSource {
  std::string_view text;
  int failing_read;
  int reads = 0;
};

inline std::size_t read_failing(void* context, char* into, std::size_t wanted, bool& failed) {
  auto& source = *static_cast<FailingSource*>(context);
  failed = ++source.reads == source.failing_read;
  if (failed) return 0;
  const std::size_t got = std::min(wanted, source.text.size());
  std::copy_n(source.text.data(), got, into);
  source.text.remove_prefix(got);
  return got;
}

// A reader of `source` in blocks of `block_size` bytes.
inline LineReader line_reader_for_failing(FailingSource& source, std::size_t block_size) {
  return line_reader_for_source(read_failing, &source, block_size);
}

} // namespace common
