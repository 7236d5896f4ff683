#include "common/interrupt.h"

#include <csignal>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace common {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

#ifdef _WIN32
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
  case CTRL_BREAK_EVENT:
    g_interrupted = 1;
    return TRUE;
  case CTRL_CLOSE_EVENT:
    // The system ends the process once this returns; nothing is left to clean up.
    g_interrupted = 1;
    return FALSE;
  default:
    return FALSE;
  }
}
#else
void on_interrupt(int) {
  g_interrupted = 1;
}
#endif

} // namespace

void catch_interrupts() {
#ifdef _WIN32
  SetConsoleCtrlHandler(on_console_event, TRUE);
#else
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
#endif
}

bool interrupted() {
  return g_interrupted != 0;
}

} // namespace common
