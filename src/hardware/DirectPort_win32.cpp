#include <windows.h>

#include "hardware/DirectPort.h"
#include "hardware/PortInstructions.h"

namespace lpt {

namespace {

// in al, imm8: opcode 0xE4, then the port.
constexpr unsigned char kInImmediateOpcode = 0xE4;
constexpr unsigned char kProbePort = 0x71;
constexpr DWORD kProbeInstructionBytes = 2;
// in al,dx and out dx,al, the guarded accesses' instructions.
constexpr DWORD kGuardedInstructionBytes = 1;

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

// The port fault handler's state. Backends are made and dropped on the one
// thread that configures the port, so the count needs no lock; the handler
// itself touches only the faulting thread's own registers.
int faultHandlerHolders = 0;
PVOID faultHandlerEntry = nullptr;

// Whether the exception leaves the faulting instruction's bytes readable:
// a privileged instruction, or an access violation on data rather than on
// fetching the instruction itself.
bool InstructionReadable(const EXCEPTION_RECORD& record) {
  if (record.ExceptionCode == EXCEPTION_PRIV_INSTRUCTION) return true;
  return record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 1 &&
         record.ExceptionInformation[0] != EXCEPTION_EXECUTE_FAULT;
}

// Skips a guarded port instruction that faulted and sets the carry flag,
// which the access tests; every other exception goes on down the chain.
LONG CALLBACK OnPortFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  if (!InstructionReadable(record) ||
      !IsGuardedPortInstruction(static_cast<const unsigned char*>(record.ExceptionAddress))) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
#if defined(_M_X64) || defined(__x86_64__)
  info->ContextRecord->Rip += kGuardedInstructionBytes;
#else
  info->ContextRecord->Eip += kGuardedInstructionBytes;
#endif
  info->ContextRecord->EFlags |= kCarryFlag;
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

PortFaultHandler::PortFaultHandler() {
  if (faultHandlerHolders++ == 0) faultHandlerEntry = AddVectoredExceptionHandler(1, OnPortFault);
}

PortFaultHandler::~PortFaultHandler() {
  if (--faultHandlerHolders > 0 || faultHandlerEntry == nullptr) return;
  RemoveVectoredExceptionHandler(faultHandlerEntry);
  faultHandlerEntry = nullptr;
}

const char* DirectAccessFaultReason() {
  return "ntport.dll did not open it: its driver may be missing or need administrator rights";
}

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
