/*
 * Text gathers in a fixed buffer and goes to either a file or a string, whichever was set last. It
 * moves on when the buffer overflows or on a flush, so a captured string lacks the latest text
 * until flush_output runs.
 */
#include "output.h"

#include "exit_codes.h"

#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void end_for_lost_output() {
  std::fputs("Standard output could not be written.\n", stderr);
  std::exit(k_exit_output_lost);
}

} // namespace

void output_to_file(Output& out, std::FILE* file) {
  // Unbuffered, so that every failed write shows in fwrite's own result.
  std::setvbuf(file, nullptr, _IONBF, 0);
  out.file = file;
  out.capture = nullptr;
  out.used = 0;
}

void output_to_string(Output& out, std::string* capture) {
  out.file = nullptr;
  out.capture = capture;
  out.used = 0;
}

void flush_output(Output& out) {
  if (out.used == 0) return;
  if (out.file == nullptr) {
    out.capture->append(out.buffer, out.used);
  } else if (std::fwrite(out.buffer, 1, out.used, out.file) != out.used) {
    end_for_lost_output();
  }
  out.used = 0;
}

void write_text_in_parts(Output& out, std::string_view text) {
  // Each pass fills the buffer to the brim and empties it. With an empty buffer, 70000 bytes go
  // out as 65536, and the other 4464 stay buffered.
  while (text.size() > sizeof out.buffer - out.used) {
    const std::size_t room = sizeof out.buffer - out.used;
    std::memcpy(out.buffer + out.used, text.data(), room);
    out.used += room;
    text.remove_prefix(room);
    flush_output(out);
  }
  std::memcpy(out.buffer + out.used, text.data(), text.size());
  out.used += text.size();
}

void end_run(Output& out, int code) {
  flush_output(out);
  if (out.file != nullptr && std::ferror(out.file)) end_for_lost_output();
  std::exit(code);
}
