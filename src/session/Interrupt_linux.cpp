#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "session/Interrupt.h"
#include "session/InterruptFlag.h"

namespace lpt {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalExitBase = 128;

// The pipe that wakes a window's event loop: [0] read, [1] write.
int wakePipe[2] = {-1, -1};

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
    const std::string& again = AgainLine();
    if (write(STDERR_FILENO, again.data(), again.size()) < 0) {
      // Nothing more to do: the program ends either way.
    }
    _exit(kSignalExitBase + signal);
  }
  interruptExitCode.store(kSignalExitBase + signal);
  interruptCause.store(CauseOf(signal));
  interruptFlag.Raise();
  static constexpr char kWake = 1;
  if (wakePipe[1] >= 0 && write(wakePipe[1], &kWake, 1) < 0) {
    // A full pipe has woken the loop already.
  }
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

void InstallInterruptHandler(const char* program) {
  SetAgainLine(program);
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Without the pipe a window still sees the flag when it next looks.
    wakePipe[0] = wakePipe[1] = -1;
  }
  Install(true);
  std::signal(SIGPIPE, SIG_IGN);
}

void InterruptsBreakWaits(bool on) {
  Install(!on);
}

int InterruptWakeFd() {
  return wakePipe[0];
}

}  // namespace lpt
