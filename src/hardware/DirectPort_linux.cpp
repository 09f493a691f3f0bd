#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>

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

// The port fault handler's state. Backends are made and dropped on the one
// thread that configures the port, so the count needs no lock; the handler
// itself touches only the faulting thread's own registers.
int faultHandlerHolders = 0;
struct sigaction beforeFaultHandler;

// A fault that is not a guarded port instruction: as if this handler were
// not installed.
void PassOn(int signal, siginfo_t* info, void* context) {
  if (beforeFaultHandler.sa_flags & SA_SIGINFO) {
    beforeFaultHandler.sa_sigaction(signal, info, context);
  } else if (beforeFaultHandler.sa_handler == SIG_DFL || beforeFaultHandler.sa_handler == SIG_IGN) {
    // Returning runs the instruction again, which now faults into the
    // earlier disposition: the process ends as it would have.
    sigaction(SIGSEGV, &beforeFaultHandler, nullptr);
  } else {
    beforeFaultHandler.sa_handler(signal);
  }
}

void OnPortFault(int signal, siginfo_t* info, void* context) {
  auto& registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
#if defined(__x86_64__)
  greg_t& pc = registers[REG_RIP];
#else
  greg_t& pc = registers[REG_EIP];
#endif
  // A port instruction without permission is a general protection fault,
  // which the kernel reports as SI_KERNEL; the instruction's bytes are then
  // readable, unlike after a jump to an unmapped address.
  if (info->si_code == SI_KERNEL &&
      IsGuardedPortInstruction(reinterpret_cast<const unsigned char*>(pc))) {
    pc += 1;  // in al,dx and out dx,al are one byte long
    registers[REG_EFL] |= kCarryFlag;
    return;
  }
  PassOn(signal, info, context);
}

}  // namespace

PortFaultHandler::PortFaultHandler() {
  if (faultHandlerHolders++ > 0) return;
  struct sigaction handler = {};
  handler.sa_sigaction = OnPortFault;
  handler.sa_flags = SA_SIGINFO;
  sigemptyset(&handler.sa_mask);
  sigaction(SIGSEGV, &handler, &beforeFaultHandler);
}

PortFaultHandler::~PortFaultHandler() {
  if (--faultHandlerHolders > 0) return;
  // Give the earlier handler back, unless someone has replaced this one since.
  struct sigaction current = {};
  sigaction(SIGSEGV, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnPortFault) {
    sigaction(SIGSEGV, &beforeFaultHandler, nullptr);
  }
}

const char* DirectAccessFaultReason() {
  return "no ioperm grant, or it was withdrawn; --port ppdev needs none";
}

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
