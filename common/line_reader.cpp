/*
 * Keeps the unread bytes of an input in one growing buffer and hands out views into it, so no line
 * is copied for the caller. read_line looks for a line feed in what is held and, when there is
 * none, makes room and refills until one turns up or the source is done. read_lines gets its first
 * line that way and adds those already in the buffer. Moving or growing the buffer ends the life
 * of earlier views, so only the first line of a batch may cause it.
 */
#include "common/line_reader.h"

#include "common/memory.h"

#include <cstring>

namespace common {
namespace {

// `length` counts the line feed. `begin` moves past all of it even when a NUL cuts the view short:
// "ab\0cd\n" gives "ab" and moves `begin` by 6.
void hand_out(LineReader& reader, std::size_t length, std::string_view& line) {
  const char* start = reader.buffer + reader.begin;
  const void* nul = reader.may_hold_nul ? std::memchr(start, '\0', length) : nullptr;
  line = std::string_view(
      start, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : length);
  reader.begin += length;
  // `scanned` counts from `begin`, which has just moved.
  reader.scanned = 0;
}

// The next line when the buffer holds all of it.
bool take_held_line(LineReader& reader, std::string_view& line) {
  const char* start = reader.buffer + reader.begin;
  const std::size_t pending = reader.end - reader.begin;
  if (pending == 0) return false;
  if (const void* feed = std::memchr(start, '\n', pending)) {
    hand_out(reader, static_cast<std::size_t>(static_cast<const char*>(feed) - start) + 1, line);
    return true;
  }
  reader.scanned = pending;
  // A last line without its feed counts only once the source has ended well; after a failure it is
  // left for read_line to report.
  if (!reader.source_done || reader.failed) return false;
  hand_out(reader, pending, line);
  return true;
}

// Moves the unfinished line to the front of the buffer and makes room after it.
bool make_room(LineReader& reader) {
  if (reader.begin > 0) {
    // `scanned` stays right, being relative to `begin`.
    std::memmove(reader.buffer, reader.buffer + reader.begin, reader.end - reader.begin);
    reader.end -= reader.begin;
    reader.begin = 0;
    reader.may_hold_nul =
        std::memchr(reader.buffer, '\0', reader.end) != nullptr; // only the unfinished line is left
  }
  if (reader.end < reader.capacity) return true;
  const std::size_t capacity = reader.capacity == 0 ? reader.block_size : reader.capacity * 2;
  // The doubled capacity wrapped around.
  if (capacity < reader.capacity) return false;
  auto* buffer = static_cast<char*>(reallocate_memory(reader.buffer, capacity));
  if (buffer == nullptr) return false;
  // Replaced only after the null check, so a failed growth leaves the reader its old pointer to
  // release.
  reader.buffer = buffer;
  reader.capacity = capacity;
  return true;
}

std::size_t read_file(std::FILE* file, char* into, std::size_t wanted, bool& failed) {
  const std::size_t got = std::fread(into, 1, wanted, file);
  failed = got < wanted && std::ferror(file) != 0;
  return got;
}

void refill(LineReader& reader) {
  char* space = reader.buffer + reader.end;
  const std::size_t wanted = reader.capacity - reader.end;
  std::size_t got;
  if (reader.source != nullptr || reader.file != nullptr) {
    got = reader.source != nullptr ? reader.source->read(space, wanted, reader.failed)
                                   : read_file(reader.file, space, wanted, reader.failed);
    // An input that ends exactly at a full read takes one more read, of 0 bytes, to be known as
    // done.
    reader.source_done = got < wanted;
  } else {
    got = wanted < reader.text.size() ? wanted : reader.text.size();
    if (got > 0) std::memcpy(space, reader.text.data(), got); // an empty text may have no data
    reader.text.remove_prefix(got);
    reader.source_done = reader.text.empty();
  }
  if (std::memchr(space, '\0', got) != nullptr) reader.may_hold_nul = true;
  reader.end += got;
}

} // namespace

LineReader line_reader_for_file(std::FILE* file, std::size_t block_size) {
  LineReader reader;
  reader.file = file;
  reader.block_size = block_size;
  return reader;
}

LineReader line_reader_for_text(std::string_view text, std::size_t block_size) {
  LineReader reader;
  reader.text = text;
  reader.block_size = block_size;
  return reader;
}

LineReader line_reader_for_source(ByteSource& source, std::size_t block_size) {
  LineReader reader;
  reader.source = &source;
  reader.block_size = block_size;
  return reader;
}

ReadStatus read_line(LineReader& reader, std::string_view& line) {
  for (;;) {
    const char* start = reader.buffer + reader.begin;
    const std::size_t pending = reader.end - reader.begin;
    // The search resumes after the bytes already searched, so a line that spans many refills is
    // not scanned from its start each time.
    if (const void* feed = pending > reader.scanned
                               ? std::memchr(start + reader.scanned, '\n', pending - reader.scanned)
                               : nullptr) {
      hand_out(reader, static_cast<std::size_t>(static_cast<const char*>(feed) - start) + 1, line);
      return ReadStatus::Line;
    }
    reader.scanned = pending;
    if (reader.source_done) {
      // Tested before the pending bytes are handed out, which is how a failed read drops the
      // unfinished line.
      if (reader.failed) return ReadStatus::ReadFailed;
      if (pending == 0) return ReadStatus::End;
      hand_out(reader, pending, line);
      return ReadStatus::Line;
    }
    if (!make_room(reader)) return ReadStatus::OutOfMemory;
    refill(reader);
  }
}

std::size_t read_lines(LineReader& reader, std::string_view* lines, std::size_t most,
                       ReadStatus& status) {
  // Writes lines[0] unasked, so `most` must be at least 1.
  status = read_line(reader, lines[0]);
  if (status != ReadStatus::Line) return 0;
  std::size_t count = 1;
  while (count < most && take_held_line(reader, lines[count])) ++count;
  return count;
}

// The file or source is the caller's and is not closed here.
void release_line_reader(LineReader& reader) {
  release_memory(reader.buffer);
  reader.buffer = nullptr;
  reader.capacity = reader.begin = reader.end = reader.scanned = 0;
}

} // namespace common
