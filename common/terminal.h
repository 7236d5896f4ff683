#pragma once
// What a terminal needs that a pipe or a file does not: telling the two apart, control
// characters shown as ^X so that bytes from outside cannot drive the terminal, the colour
// sequences (which Windows consoles take once asked to), and a Windows console window that
// would close before its report could be read.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace common {

bool is_terminal(std::FILE* file);

// Lets `file`, a Windows console, take colour sequences; elsewhere there is nothing to do.
void allow_colour(std::FILE* file);

// Whether a program should wait for Enter before it ends: when it is the only process on its
// console, which was then opened for it (by a double-click, or by files dropped onto it) and
// closes with it, and reads and writes that console. `console_processes` is 0 without a console.
bool should_pause(unsigned console_processes, bool input_is_console, bool output_is_console);

// On Windows, when should_pause holds, makes every end of the process but a signal write
// "Press Enter to close this window." on standard error and wait for Enter; elsewhere, nothing.
void pause_at_exit_when_alone();

// Appends `text` with each byte below 0x20 as ^@ to ^_ and 0x7f as ^?.
void append_shown(std::string& out, std::string_view text);

inline std::string shown(std::string_view text) {
  std::string out;
  append_shown(out, text);
  return out;
}

// Writes the parts and a line feed to `file`, control characters shown as append_shown shows
// them, through a buffer on the stack: a message that memory ran out needs no memory.
void write_shown_line(std::FILE* file, std::initializer_list<std::string_view> parts);

} // namespace common
