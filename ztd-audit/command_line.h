#pragma once
// The command line of ztd-audit: `ztd-audit [-c] [-j N] [-k DIR] ARCHIVE [CONFIG...]`, with
// options before or after the operands, combined short options, `--` to end the options, and
// the limits on what must be held in memory.
#include <cstddef>
#include <string>
#include <vector>

namespace ztd_audit {

constexpr std::size_t k_mib = std::size_t{1} << 20;

struct Options {
  bool compact = false;
  std::string keep_folder;                  // -k: where to write the listings; empty for none
  unsigned jobs = 0;                        // -j: threads that inflate members; 0 for the default
  std::size_t line_limit = 64 * k_mib;      // a kept listing line, and a config
  std::size_t listing_limit = 1024 * k_mib; // a whole listing
  std::string archive;
  std::vector<std::string> configs;
};

enum class CommandLineResult { Run, Help, Version, Usage };

// Reads the arguments into `options`; Usage with `problem` set when they fit no form.
CommandLineResult read_command_line(int argc, const char* const* argv, Options& options,
                                    std::string& problem);

// The usage text, ended by a line feed.
std::string usage_text();

// The threads to use: -j N, or else the hardware threads, at most 8.
unsigned thread_count(const Options& options);

} // namespace ztd_audit
