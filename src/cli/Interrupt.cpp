#include "cli/Interrupt.h"

#include "cli/InterruptFlag.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

std::atomic<bool> interruptFlag{false};
std::atomic<int> interruptExitCode{kExitInterrupted};
std::atomic<const char*> interruptCause{"Ctrl-C"};

bool InterruptRequested() {
  return interruptFlag.load();
}

void StopIfInterrupted() {
  if (InterruptRequested()) throw Interrupted();
}

int InterruptExitCode() {
  return interruptExitCode.load();
}

std::string InterruptCause() {
  return interruptCause.load();
}

}  // namespace lpt::cli
