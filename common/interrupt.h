#pragma once
// Ctrl-C as a request to stop rather than an end on the spot, for a program that runs until
// the user stops it and then ends normally: SIGINT elsewhere, the console's Ctrl-C, Ctrl-Break
// and close events on Windows.
namespace common {

// From here on, Ctrl-C only makes interrupted() true.
void catch_interrupts();

// Whether Ctrl-C was pressed since catch_interrupts.
bool interrupted();

} // namespace common
