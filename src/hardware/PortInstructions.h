#pragma once
// The processor's byte-wide port instructions, the same on both systems.
#include <cstdint>

#if !defined(__i386__) && !defined(__x86_64__)
#error "direct port access needs an x86 processor"
#endif

namespace lpt {

inline uint8_t InByte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void OutByte(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

// The same instructions for a backend whose right to the port can be
// missing after start-up (a driver that opened nothing, a grant taken
// away). Each clears the carry flag just before the instruction; while a
// PortFaultHandler is held, a faulting instruction of exactly this form is
// skipped and the carry flag set. So the path that does not fault costs one
// flag test, and a fault becomes a result instead of the end of the process.
// True when the instruction faulted; the value read is then meaningless.
inline bool GuardedInByte(uint16_t port, uint8_t& value) {
  bool faulted;
  asm volatile("clc\n\tinb %w2, %b0" : "=a"(value), "=@ccc"(faulted) : "d"(port));
  return faulted;
}

inline bool GuardedOutByte(uint16_t port, uint8_t value) {
  bool faulted;
  asm volatile("clc\n\toutb %b1, %w2" : "=@ccc"(faulted) : "a"(value), "d"(port));
  return faulted;
}

// How the handler knows the guarded form: clc, then in al,dx or out dx,al.
inline constexpr unsigned char kClearCarryOpcode = 0xF8;
inline constexpr unsigned char kInFromDxOpcode = 0xEC;
inline constexpr unsigned char kOutToDxOpcode = 0xEE;
inline constexpr unsigned kCarryFlag = 1u << 0;

// True when code points at the port instruction of a guarded access.
inline bool IsGuardedPortInstruction(const unsigned char* code) {
  return (code[0] == kInFromDxOpcode || code[0] == kOutToDxOpcode) && code[-1] == kClearCarryOpcode;
}

// Installs the fault handler for the guarded instructions while held
// (counted: each direct backend holds it for its lifetime). Every other
// fault goes on to whatever handled it before.
class PortFaultHandler {
 public:
  PortFaultHandler();
  ~PortFaultHandler();
  PortFaultHandler(const PortFaultHandler&) = delete;
  PortFaultHandler& operator=(const PortFaultHandler&) = delete;
};

}  // namespace lpt
