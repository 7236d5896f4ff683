#pragma once
// Hands out an input one physical line at a time, whatever the line's length, reading the source
// in large blocks. A line comes with its line feed (the last line may have none); a NUL byte ends
// the line's text, and the bytes after it up to the line feed are dropped. A read error is
// reported apart from the end of the input, and drops the unfinished line.
#include <cstddef>
#include <cstdio>
#include <string_view>

namespace common {

enum class ReadStatus { Line, End, ReadFailed, OutOfMemory };

constexpr std::size_t k_block_size = std::size_t{1} << 18;

// Where a reader's bytes come from, when they are neither a file nor a text.
struct ByteSource {
  // Fills `into` with up to `wanted` bytes and returns how many; fewer means that the source is
  // done, and `failed` tells whether that is because a read failed.
  virtual std::size_t read(char* into, std::size_t wanted, bool& failed) = 0;

protected:
  ~ByteSource() = default;
};

struct LineReader {
  ByteSource* source = nullptr; // the source, or null to read `file` or `text`
  std::FILE* file = nullptr;    // the file, or null to read `text`
  std::string_view text;        // what is left of an in-memory source
  std::size_t block_size = k_block_size;
  char* buffer = nullptr;
  std::size_t capacity = 0;
  std::size_t begin = 0;     // first byte not yet handed out
  std::size_t end = 0;       // end of the bytes read so far
  std::size_t scanned = 0;   // bytes from `begin` on known to hold no line feed
  bool may_hold_nul = false; // the unread bytes hold a NUL byte somewhere
  bool source_done = false;
  bool failed = false;
};

LineReader line_reader_for_file(std::FILE* file, std::size_t block_size = k_block_size);
LineReader line_reader_for_text(std::string_view text, std::size_t block_size = k_block_size);
LineReader line_reader_for_source(ByteSource& source, std::size_t block_size = k_block_size);

// The next line in `line`, valid until the next call; or why there is none.
ReadStatus read_line(LineReader& reader, std::string_view& line);

// Up to `most` lines (at least one) into `lines`, all valid until the next call; 0 with the
// reason in `status` when there is none. The lines are those that the reader holds already, so
// a batch may be short.
std::size_t read_lines(LineReader& reader, std::string_view* lines, std::size_t most,
                       ReadStatus& status);

// Hands each line to `take` in turn, reading the lines in batches, until `take` returns false
// or the input ends; End when every line was taken, Line when `take` stopped the reading, or
// why the input could not be read to its end.
template <typename Take> ReadStatus read_each_line(LineReader& reader, Take take) {
  constexpr std::size_t k_batch = 64;
  std::string_view lines[k_batch];
  ReadStatus status;
  while (const std::size_t count = read_lines(reader, lines, k_batch, status))
    for (std::size_t i = 0; i < count; ++i)
      if (!take(lines[i])) return ReadStatus::Line;
  return status;
}

void release_line_reader(LineReader& reader);

} // namespace common
