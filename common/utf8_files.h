#pragma once
// File names as UTF-8 bytes on every system: on Windows they are turned into the UTF-16 names
// that the system opens, elsewhere they are used as they are.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The part of `path` after its last '/', the folder separator of archives and of the command
// lines that name their members.
inline std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The path named by the UTF-8 bytes `utf8`.
std::filesystem::path path_of_utf8(std::string_view utf8);

// The UTF-8 bytes of `path`, with '/' between folders.
std::string generic_utf8(const std::filesystem::path& path);

// Opens the file named by the UTF-8 bytes `utf8` with `mode` ("rb", "wb"); null on failure,
// also for a name that is no UTF-8 on Windows.
std::FILE* open_utf8(const std::string& utf8, const char* mode);

// The program's arguments as UTF-8: on Windows read again from the wide command line, so that
// names outside the code page survive; elsewhere `argv` as it is.
std::vector<std::string> utf8_arguments(int argc, char** argv);

} // namespace common
