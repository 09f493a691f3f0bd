#include <windows.h>

#include "cli/Interrupt.h"
#include "cli/InterruptFlag.h"

namespace lpt::cli {

namespace {
// Runs on a thread of its own that the console starts; it only raises the
// flag, and returning TRUE keeps the process alive to power down.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    interruptFlag.Raise();
    return TRUE;
  }
  return FALSE;
}
}  // namespace

void InstallInterruptHandler() {
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// Nothing to switch here: the flag raised on the console's own thread is
// looked at as soon as the read returns.
void InterruptsBreakWaits(bool) {}

}  // namespace lpt::cli
