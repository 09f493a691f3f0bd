#include <csignal>

#include "cli/Interrupt.h"
#include "cli/InterruptFlag.h"

namespace lpt::cli {

namespace {

void OnInterrupt(int) {
  interruptFlag.Raise();
}

void Install(bool restart) {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Sleeps and file writes are restarted: the loops look at the flag.
  action.sa_flags = restart ? SA_RESTART : 0;
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void InstallInterruptHandler() {
  Install(true);
}
void InterruptsBreakWaits(bool on) {
  Install(!on);
}

}  // namespace lpt::cli
