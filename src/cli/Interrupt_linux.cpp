#include <unistd.h>

#include <csignal>

#include "cli/Interrupt.h"
#include "cli/InterruptFlag.h"

namespace lpt::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalExitBase = 128;

const char* CauseOf(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP (the terminal closed)";
    default:
      return "Ctrl-C";
  }
}

// Only async-signal-safe work here: atomics, write and _exit.
void OnSignal(int signal) {
  if (interruptFlag.Raised()) {
    static constexpr char kAgain[] =
        "lpt-eeprom: interrupted again; ending at once, without powering the socket down\n";
    if (write(STDERR_FILENO, kAgain, sizeof kAgain - 1) < 0) {
      // Nothing more to do: the program ends either way.
    }
    _exit(kSignalExitBase + signal);
  }
  interruptExitCode.store(kSignalExitBase + signal);
  interruptCause.store(CauseOf(signal));
  interruptFlag.Raise();
}

void Install(bool restart) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // One at a time: a second signal is taken only after the first has set
  // the flag, so it is always seen as the second.
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  // Sleeps and file writes are restarted: the loops look at the flag.
  action.sa_flags = restart ? SA_RESTART : 0;
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallInterruptHandler() {
  Install(true);
  std::signal(SIGPIPE, SIG_IGN);
}
void InterruptsBreakWaits(bool on) {
  Install(!on);
}

}  // namespace lpt::cli
