#include <windows.h>

#include "hardware/DirectPort.h"

namespace lpt {

namespace {

// in al, imm8: opcode 0xE4, then the port.
constexpr unsigned char kInImmediateOpcode = 0xE4;
constexpr unsigned char kProbePort = 0x71;
constexpr DWORD kProbeInstructionBytes = 2;

// Set while the probe runs, so the handler leaves every other fault alone.
volatile bool probing = false;
volatile bool probeFaulted = false;

// A port instruction without the right raises an exception (privileged
// instruction); the probe consumes it and skips the instruction.
LONG CALLBACK OnProbeFault(EXCEPTION_POINTERS* info) {
  const auto* code = static_cast<const unsigned char*>(info->ExceptionRecord->ExceptionAddress);
  if (!probing || code[0] != kInImmediateOpcode || code[1] != kProbePort) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  probeFaulted = true;
#if defined(_M_X64) || defined(__x86_64__)
  info->ContextRecord->Rip += kProbeInstructionBytes;
#else
  info->ContextRecord->Eip += kProbeInstructionBytes;
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

__attribute__((noinline)) void ProbeRead() {
  asm volatile("inb $0x71, %%al" : : : "eax", "memory");
}

}  // namespace

bool DirectReadFaults() {
  probeFaulted = false;
  probing = true;
  PVOID handler = AddVectoredExceptionHandler(1, OnProbeFault);
  ProbeRead();
  RemoveVectoredExceptionHandler(handler);
  probing = false;
  return probeFaulted;
}

}  // namespace lpt
