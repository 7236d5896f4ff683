#pragma once
// The command line: normal or compact mode, the four file arguments, the usage text, and the
// internal name that the uca/ai file's name gives.
#include "common/output.h"
#include "refaudit/run_state.h"

#include <string_view>

namespace refaudit {

struct Arguments {
  bool usage = true; // too few arguments: print the usage text and end
  bool compact = false;
  const char* media_listing = nullptr;
  const char* txt_listing = nullptr;
  const char* tintaudit_output = nullptr;
  const char* config_file = nullptr;
};

// Normal or compact mode and the four file arguments, or the usage text for too few.
Arguments read_command_line(int argc, const char* const* argv);

void print_usage(common::Output& out, std::string_view program_name);

// Up to 8 lower-cased characters of the base name, stopping before its first '.'.
InternalName derive_internal_name(std::string_view config_path);

} // namespace refaudit
