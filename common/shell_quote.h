#pragma once
// Words written into a command or a path for a person to paste into a shell: quoted only where
// the shell would otherwise split or change them.
#include <string>
#include <string_view>

namespace common {

// The shells that a printed command is meant for.
enum class Shell { Posix, Windows };

#ifdef _WIN32
constexpr Shell k_native_shell = Shell::Windows;
#else
constexpr Shell k_native_shell = Shell::Posix;
#endif

// `word` as one word of a POSIX shell: as it is when every byte is plainly safe, else in
// single quotes, with each ' written as '\''.
std::string posix_quoted(std::string_view word);

// `word` as a path is written for a Windows console: in double quotes when it holds a blank or
// a byte that cmd or PowerShell would read otherwise. A Windows file name holds no '"', so none
// is escaped.
std::string windows_quoted(std::string_view word);

inline std::string quoted_for(Shell shell, std::string_view word) {
  return shell == Shell::Windows ? windows_quoted(word) : posix_quoted(word);
}

} // namespace common
