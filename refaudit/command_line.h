#pragma once
// The command line: normal or compact mode, the four file arguments, the usage text, and the
// internal name that the uca/ai file's name gives.
#include "output.h"
#include "run_state.h"

#include <string_view>

struct Arguments {
  bool usage = true; // too few arguments: print the usage text and end
  bool compact = false;
  const char* media_listing = nullptr;
  const char* txt_listing = nullptr;
  const char* tintaudit_output = nullptr;
  const char* config_file = nullptr;
};

Arguments choose_mode(int argc, const char* const* argv);

void print_usage(Output& out, std::string_view program_name);

// Up to 8 lower-cased characters of the base name, stopping before its first '.'.
InternalName derive_internal_name(std::string_view config_path);
