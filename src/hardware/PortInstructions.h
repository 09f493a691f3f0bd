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

}  // namespace lpt
