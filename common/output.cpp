/*
 * Points an Output at one of three sinks and moves its buffered bytes there. Text gathers in the
 * buffer until a write does not fit or flush_output is called, and end_run flushes once more
 * before the process exits. The `lost` flag ties these steps together: once set, later flushes
 * drop the buffered bytes until a sink is set again.
 */
#include "common/output.h"

#include "common/atomic_file.h"

#include <cstdlib>

namespace common {

void output_to_file(Output& out, std::FILE* file, int lost_output_code,
                    const char* program_prefix) {
  // setvbuf has to come before any other operation on the stream.
  std::setvbuf(file, nullptr, _IONBF, 0);
  out.file = file;
  out.capture = nullptr;
  out.atomic = nullptr;
  out.lost_output_code = lost_output_code;
  out.program_prefix = program_prefix;
  out.lost = false;
  out.used = 0;
}

void output_to_string(Output& out, std::string* capture) {
  out.file = nullptr;
  out.capture = capture;
  out.atomic = nullptr;
  out.lost = false;
  out.used = 0;
}

void output_to_atomic_file(Output& out, AtomicFile& file, int lost_output_code,
                           const char* program_prefix) {
  out.file = nullptr;
  out.capture = nullptr;
  out.atomic = &file;
  out.lost_output_code = lost_output_code;
  out.program_prefix = program_prefix;
  out.lost = false;
  out.used = 0;
}

bool flush_output(Output& out) {
  if (out.used > 0 && !out.lost) {
    if (out.atomic != nullptr) {
      write_atomic_file(*out.atomic, std::string_view(out.buffer, out.used));
      out.lost = static_cast<bool>(out.atomic->error);
    } else if (out.file == nullptr) {
      out.capture->append(out.buffer, out.used);
    } else if (std::fwrite(out.buffer, 1, out.used, out.file) != out.used) {
      out.lost = true;
    }
  }
  // Emptied even after a failure, so that write_text_in_parts regains room and its loop ends.
  out.used = 0;
  return !out.lost;
}

void write_text_in_parts(Output& out, std::string_view text) {
  while (text.size() > sizeof out.buffer - out.used) {
    // With 65530 of the 65536 bytes used, a text of 10 puts 6 in, flushes, and leaves 4 for the
    // copy after the loop.
    const std::size_t room = sizeof out.buffer - out.used;
    std::memcpy(out.buffer + out.used, text.data(), room);
    out.used += room;
    text.remove_prefix(room);
    flush_output(out);
  }
  std::memcpy(out.buffer + out.used, text.data(), text.size());
  out.used += text.size();
}

void write_number(Output& out, long long number) {
  char digits[24];
  const int length = std::snprintf(digits, sizeof digits, "%lld", number);
  write_text(out, std::string_view(digits, static_cast<std::size_t>(length)));
}

void end_run(Output& out, int code) {
  // ferror also catches an error left on the stream by writes that bypassed `out`.
  if (!flush_output(out) || (out.file != nullptr && std::ferror(out.file))) {
    std::fprintf(stderr, "%sStandard output could not be written.\n", out.program_prefix);
    std::exit(out.lost_output_code);
  }
  std::exit(code);
}

} // namespace common
