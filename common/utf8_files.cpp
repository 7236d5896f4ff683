/*
 * Carries file names and arguments between UTF-8 and the system's own form. On Windows, names pass
 * through to_wide before they reach a path or _wfopen, and arguments come back from UTF-16;
 * elsewhere the bytes go through unchanged.
 */
#include "common/utf8_files.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace common {

#ifdef _WIN32
namespace {

// The UTF-16 form of `utf8`; false when it is no UTF-8.
bool to_wide(std::string_view utf8, std::wstring& wide) {
  const int size = static_cast<int>(utf8.size());
  // The conversion call reports a length of 0 as an error, so an empty name is settled here.
  if (size == 0) {
    wide.clear();
    return true;
  }
  // This first call only counts the UTF-16 units; the flag makes invalid bytes fail instead of
  // being replaced.
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (wide_size <= 0) return false;
  wide.assign(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), wide_size);
  return true;
}

} // namespace
#endif

std::filesystem::path path_of_utf8(std::string_view utf8) {
#ifdef _WIN32
  std::wstring wide;
  // Bytes that are no UTF-8 give an empty path, just as an empty name does.
  if (!to_wide(utf8, wide)) return {};
  return std::filesystem::path(wide);
#else
  return std::filesystem::path(std::string(utf8));
#endif
}

std::string generic_utf8(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.generic_u8string();
#else
  return path.generic_string();
#endif
}

std::FILE* open_utf8(const std::string& utf8, const char* mode) {
#ifdef _WIN32
  std::wstring wide, wide_mode;
  if (!to_wide(utf8, wide) || !to_wide(mode, wide_mode)) {
    // Sets errno because no open was tried that could set it.
    errno = EILSEQ;
    return nullptr;
  }
  return _wfopen(wide.c_str(), wide_mode.c_str());
#else
  return std::fopen(utf8.c_str(), mode);
#endif
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
#ifdef _WIN32
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) {
      // With length -1 the size counts the final zero: "lion" gives 5, so the string gets 4.
      const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      std::string argument(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
      if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
      arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
  }
#endif
  // Also reached on Windows when the command line cannot be split.
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return arguments;
}

} // namespace common
