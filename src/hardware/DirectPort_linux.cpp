#include <setjmp.h>
#include <signal.h>

#include <cstdio>

#include "hardware/DirectPort.h"

#if !defined(__i386__) && !defined(__x86_64__)
#error "direct port access needs an x86 processor"
#endif

namespace lpt {

namespace {

constexpr uint16_t kProbePort = 0x71;

// Where the fault handler returns to; only valid while the probe runs.
sigjmp_buf probeReturn;

void OnProbeFault(int) {
  siglongjmp(probeReturn, 1);
}

inline uint8_t InByte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void OutByte(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

}  // namespace

uint8_t DirectPort::Read(uint16_t port) {
  return InByte(Map(port));
}

void DirectPort::Write(uint16_t port, uint8_t value) {
  OutByte(Map(port), value);
}

std::string DirectPort::Describe() const {
  char text[32];
  std::snprintf(text, sizeof text, "direct 0x%X", base_);
  return text;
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
