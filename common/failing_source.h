#pragma once
// For tests: a source of bytes that hands out a text in reads of the reader's block size and
// fails the read numbered `failing_read` (counting from 1), as a disk error would.
#include "common/line_reader.h"

#include <algorithm>
#include <string_view>

namespace common {

struct FailingSource final : ByteSource {
  FailingSource(std::string_view text, int failing_read) : text(text), failing_read(failing_read) {}

  std::size_t read(char* into, std::size_t wanted, bool& failed) override {
    failed = ++reads == failing_read;
    if (failed) return 0;
    const std::size_t got = std::min(wanted, text.size());
    std::copy_n(text.data(), got, into);
    text.remove_prefix(got);
    return got;
  }

  std::string_view text;
  int failing_read;
  int reads = 0;
};

} // namespace common
