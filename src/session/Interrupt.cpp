/*
 * Holds what an interrupt leaves for the rest of the program: the flag, the exit code, the cause
 * and the line for a second interrupt, beside a hook for winding down. The platform handlers write
 * the atomics and raise the flag last, so whoever sees it raised can read the cause.
 */
#include "session/Interrupt.h"

#include "program/ExitCodes.h"
#include "session/InterruptFlag.h"

namespace lpt {

CancelFlag interruptFlag;
// The Windows handler stores a cause but no code, so this default stands there.
std::atomic<int> interruptExitCode{kExitInterrupted};
std::atomic<const char*> interruptCause{"Ctrl-C"};

namespace {
std::string againLine;
void (*windDownWork)(void*) = nullptr;
void* windDownContext = nullptr;
}  // namespace

void SetWindDown(void (*windDown)(void* context), void* context) {
  windDownWork = windDown;
  windDownContext = context;
}

void WindDownNow() {
  if (windDownWork != nullptr) windDownWork(windDownContext);
}

void SetAgainLine(const char* program) {
  againLine = std::string(program) +
              ": interrupted again; ending at once, without powering the socket down\n";
}

const std::string& AgainLine() {
  return againLine;
}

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

std::string InterruptReport() {
  return "interrupted by " + InterruptCause() + "; the socket was powered down";
}

}  // namespace lpt
