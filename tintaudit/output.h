#pragma once
// Standard output through one buffer. A write that fails ends the run at once: lost output is
// never reported as success.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

struct Output {
  std::FILE* file = nullptr;      // where the buffer goes, or null for `capture`
  std::string* capture = nullptr; // collects everything when the output is not a file
  std::size_t used = 0;
  char buffer[1 << 16];
};

void output_to_file(Output& out, std::FILE* file);
void output_to_string(Output& out, std::string* capture);

// Writes `text` through a flush of the full buffer.
void write_text_in_parts(Output& out, std::string_view text);

inline void write_text(Output& out, std::string_view text) {
  if (text.size() > sizeof out.buffer - out.used) return write_text_in_parts(out, text);
  if (!text.empty()) std::memcpy(out.buffer + out.used, text.data(), text.size());
  out.used += text.size();
}
void flush_output(Output& out);

// Flushes the output and ends the process with `code`, or with the lost-output code when any
// part of the output could not be written.
[[noreturn]] void end_run(Output& out, int code);
