#include <setjmp.h>
#include <signal.h>

#include "hardware/DirectPort.h"
#include "hardware/PortInstructions.h"

namespace lpt {

namespace {

constexpr uint16_t kProbePort = 0x71;

// Where the fault handler returns to; only valid while the probe runs.
sigjmp_buf probeReturn;

void OnProbeFault(int) {
  siglongjmp(probeReturn, 1);
}

}  // namespace

bool DirectReadFaults() {
  // Without I/O permission the kernel turns the instruction's general
  // protection fault into SIGSEGV; catch the neighbours too, as the probe
  // counts any fault of the instruction.
  const int signals[] = {SIGSEGV, SIGBUS, SIGILL};
  struct sigaction previous[3];
  struct sigaction handler = {};
  handler.sa_handler = OnProbeFault;
  sigemptyset(&handler.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &handler, &previous[i]);

  volatile bool faulted = false;
  if (sigsetjmp(probeReturn, 1) == 0) {
    InByte(kProbePort);
  } else {
    faulted = true;
  }

  for (int i = 0; i < 3; ++i) sigaction(signals[i], &previous[i], nullptr);
  return faulted;
}

}  // namespace lpt
