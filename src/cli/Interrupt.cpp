/*
 * Holds the interrupt state that a platform handler sets and StopIfInterrupted polls; the exit
 * code and cause keep their defaults unless a handler stores others.
 */
#include "cli/Interrupt.h"

#include "cli/InterruptFlag.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

CancelFlag interruptFlag;
std::atomic<int> interruptExitCode{kExitInterrupted};
std::atomic<const char*> interruptCause{"Ctrl-C"};

const CancelFlag& InterruptFlag() {
  return interruptFlag;
}

void StopIfInterrupted() {
  interruptFlag.StopIfRaised();
}

int InterruptExitCode() {
  return interruptExitCode.load();
}

std::string InterruptCause() {
  return interruptCause.load();
}

}  // namespace lpt::cli
