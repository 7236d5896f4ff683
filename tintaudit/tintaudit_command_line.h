#pragma once
// The command line: three file arguments, or the usage text when there are fewer.
#include "common/output.h"

#include <string_view>

namespace tintaudit {

void print_usage(common::Output& out, std::string_view program_name);

} // namespace tintaudit
