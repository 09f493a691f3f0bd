#pragma once
// The processor's own port instructions on the card's registers.
#include <cstdint>
#include <string>

#include "hardware/PortBackend.h"
#include "hardware/PortInstructions.h"

namespace lpt {

class DirectPort final : public PortBackend {
 public:
  explicit DirectPort(uint16_t base) : base_(base) {}
  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;
  std::string Describe() const override;

 private:
  // The program addresses the first port's registers 0x378..0x37A; they
  // land on the card's real base. Any other port is used as given.
  uint16_t Map(uint16_t port) const {
    uint16_t offset = static_cast<uint16_t>(port - kLptBase);
    return offset < 3 ? static_cast<uint16_t>(base_ + offset) : port;
  }
  uint16_t base_;
  // An access without the right to the port throws PortFault rather than
  // ending the process.
  PortFaultHandler faultHandler_;
};

// Why a direct access faults on this system, for the PortFault's message.
const char* DirectAccessFaultReason();

// The privilege probe: one direct read of port 0x71 (the real-time clock's
// data port) under a fault handler. True when the instruction faulted.
bool DirectReadFaults();

}  // namespace lpt
