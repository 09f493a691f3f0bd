#include "hardware/DirectPort.h"

#include <cstdio>

#include "hardware/PortInstructions.h"

namespace lpt {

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

}  // namespace lpt
