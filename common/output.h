#pragma once
// Standard output through one buffer. A write that fails is remembered, and nothing more is
// written after it; the main flow then ends the run with its program's lost-output code, so
// lost output is never reported as success.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

struct AtomicFile;

struct Output {
  std::FILE* file = nullptr;       // where the buffer goes, or null for `capture` or `atomic`
  std::string* capture = nullptr;  // collects everything when the output is not a file
  AtomicFile* atomic = nullptr;    // a file written whole or not at all, which its owner commits
  int lost_output_code = 1;        // the exit code of a run whose output could not be written
  const char* program_prefix = ""; // put before the program's message about lost output
  bool lost = false;               // a write failed
  std::size_t used = 0;
  char buffer[1 << 16];
};

// Sends the output to `file`, which is made unbuffered so that every failed write shows;
// `program_prefix` (such as "name: ") starts the message about lost output.
void output_to_file(Output& out, std::FILE* file, int lost_output_code,
                    const char* program_prefix = "");
void output_to_string(Output& out, std::string* capture);
// Sends the output to `file`, opened by open_atomic_file; a failed write counts as lost output,
// and commit_atomic_file tells why.
void output_to_atomic_file(Output& out, AtomicFile& file, int lost_output_code,
                           const char* program_prefix = "");

// Writes `text` through a flush of the full buffer.
void write_text_in_parts(Output& out, std::string_view text);

inline void write_text(Output& out, std::string_view text) {
  if (text.size() > sizeof out.buffer - out.used) return write_text_in_parts(out, text);
  if (!text.empty()) std::memcpy(out.buffer + out.used, text.data(), text.size());
  out.used += text.size();
}
void write_number(Output& out, long long number);

// Writes what the buffer holds; false once any part of the output could not be written.
bool flush_output(Output& out);

// Flushes the output and ends the process with `code`; when any part of the output could not be
// written, says so on standard error after the program's prefix and ends with the lost-output
// code instead.
[[noreturn]] void end_run(Output& out, int code);

} // namespace common
