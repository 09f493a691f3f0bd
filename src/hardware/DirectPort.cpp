#include "hardware/DirectPort.h"

#include <cstdio>

namespace lpt {

namespace {

// Off the path of every access: only a fault comes here.
[[noreturn]] __attribute__((noinline, cold)) void ThrowNoRight(const char* access, uint16_t port) {
  char text[64];
  std::snprintf(text, sizeof text, "%s port 0x%X faulted: ", access, port);
  throw PortFault(text + std::string("this process may not use the port (") +
                  DirectAccessFaultReason() + ")");
}

}  // namespace

uint8_t DirectPort::Read(uint16_t port) {
  const uint16_t target = Map(port);
  uint8_t value;
  if (GuardedInByte(target, value)) ThrowNoRight("reading", target);
  return value;
}

void DirectPort::Write(uint16_t port, uint8_t value) {
  const uint16_t target = Map(port);
  if (GuardedOutByte(target, value)) ThrowNoRight("writing", target);
}

std::string DirectPort::Describe() const {
  char text[32];
  std::snprintf(text, sizeof text, "direct 0x%X", base_);
  return text;
}

}  // namespace lpt
