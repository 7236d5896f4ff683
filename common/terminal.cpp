#include "common/terminal.h"

#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace common {

bool is_terminal(std::FILE* file) {
#ifdef _WIN32
  return _isatty(_fileno(file)) != 0;
#else
  return isatty(fileno(file)) != 0;
#endif
}

void allow_colour([[maybe_unused]] std::FILE* file) {
#ifdef _WIN32
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  DWORD mode = 0;
  if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode))
    SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#endif
}

bool should_pause(unsigned console_processes, bool input_is_console, bool output_is_console) {
  // Started from a console, a script or another program, the process shares its console with
  // the one that started it, or has none, or has its input or output elsewhere.
  return console_processes == 1 && input_is_console && output_is_console;
}

#ifdef _WIN32
namespace {

bool is_console(DWORD standard_handle) {
  const HANDLE handle = GetStdHandle(standard_handle);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

void wait_for_enter() {
  // What the run wrote to standard output comes before the prompt, whatever its buffering.
  std::fflush(stdout);
  std::fputs("\nPress Enter to close this window.", stderr);
  std::fflush(stderr);
  for (int c = std::getchar(); c != '\n' && c != EOF;) c = std::getchar();
}

} // namespace
#endif

void pause_at_exit_when_alone() {
#ifdef _WIN32
  // The count is that of every process on the console, however few the array takes.
  DWORD processes[2];
  const DWORD count = GetConsoleProcessList(processes, 2);
  if (should_pause(count, is_console(STD_INPUT_HANDLE),
                   is_console(STD_OUTPUT_HANDLE) && is_console(STD_ERROR_HANDLE)))
    std::atexit(wait_for_enter);
#endif
}

namespace {

// How a byte is shown: as it is, or a control character as ^ and a letter. Gives the count.
std::size_t shown_form(char c, char form[2]) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte != 0x7f) {
    form[0] = c;
    return 1;
  }
  form[0] = '^';
  form[1] = byte == 0x7f ? '?' : static_cast<char>(byte + 0x40);
  return 2;
}

} // namespace

void append_shown(std::string& out, std::string_view text) {
  char form[2];
  for (const char c : text) out.append(form, shown_form(c, form));
}

void write_shown_line(std::FILE* file, std::initializer_list<std::string_view> parts) {
  char buffer[1024];
  std::size_t used = 0;
  const auto put = [&](const char* bytes, std::size_t count) {
    if (used + count > sizeof buffer) {
      std::fwrite(buffer, 1, used, file);
      used = 0;
    }
    for (std::size_t k = 0; k < count; ++k) buffer[used++] = bytes[k];
  };
  char form[2];
  for (const std::string_view part : parts)
    for (const char c : part) put(form, shown_form(c, form));
  put("\n", 1);
  std::fwrite(buffer, 1, used, file);
}

} // namespace common
