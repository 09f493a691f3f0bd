#pragma once
// The command line's use of the core's interrupt handling (session/Interrupt.h):
// Ctrl-C while a chip command runs, or the end of the terminal or the
// session, stops the command between chunks with the socket powered down.
#include "session/Interrupt.h"

namespace lpt::cli {

using lpt::InterruptCause;
using lpt::InterruptExitCode;
using lpt::InterruptFlag;
using lpt::InterruptsBreakWaits;
using lpt::StopIfInterrupted;

// Linux: SIGINT, SIGTERM and SIGHUP; Windows: the console's events.
inline void InstallInterruptHandler() {
  lpt::InstallInterruptHandler("lpt-eeprom");
}

}  // namespace lpt::cli
