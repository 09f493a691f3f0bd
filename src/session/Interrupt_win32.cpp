#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "program/ExitCodes.h"
#include "session/Interrupt.h"
#include "session/InterruptFlag.h"

namespace lpt {

namespace {

std::atomic<void (*)()> wakeWindow{nullptr};

// Raises the flag and wakes a window, or on a second event ends the program
// there and then.
void RaiseOrEnd(const char* cause) {
  if (interruptFlag.Raised()) {
    std::fputs(AgainLine().c_str(), stderr);
    std::_Exit(kExitInterrupted);
  }
  interruptCause.store(cause);
  interruptFlag.Raise();
  if (void (*wake)() = wakeWindow.load()) wake();
}

// Runs on a thread of its own that the console starts; it only raises the
// flag, and returning TRUE keeps the process alive to power down. For the
// close, log-off and shut-down events the system ends the process as soon
// as the handler returns, so the handler waits instead: the main thread's
// exit ends the process once the socket is down and the files are stored
// (the system itself waits some seconds at most).
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      RaiseOrEnd("Ctrl-C");
      return TRUE;
    case CTRL_BREAK_EVENT:
      RaiseOrEnd("Ctrl-Break");
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RaiseOrEnd("the console closing");
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallInterruptHandler(const char* program) {
  SetAgainLine(program);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// Nothing to switch here: the flag raised on the console's own thread is
// looked at as soon as the read returns.
void InterruptsBreakWaits(bool) {}

void SetInterruptWake(void (*wake)()) {
  wakeWindow.store(wake);
}

void RaiseInterrupt(const char* cause) {
  if (interruptFlag.Raised()) return;
  interruptCause.store(cause);
  interruptFlag.Raise();
}

}  // namespace lpt
