#pragma once
// The processor's own port instructions on the card's registers.
#include <cstdint>
#include <string>

#include "hardware/PortBackend.h"
#include "hardware/PortInstructions.h"
#include "hardware/Wiring.h"
#include "support/TextParse.h"

namespace lpt {

// The privilege probe: one direct read of port 0x71 (the real-time clock's
// data port) under a fault handler. True when the instruction faulted.
bool DirectReadFaults();

// What the direct backend runs: the processor's instructions and the probe.
// A test puts an emulated card in their place.
struct CpuPortInstructions {
  static uint8_t In(uint16_t port) { return InByte(port); }
  static void Out(uint16_t port, uint8_t value) { OutByte(port, value); }
  static bool ProbeFaults() { return DirectReadFaults(); }
};

template <class Instructions>
class BasicDirectPort final : public PortBackend {
 public:
  // fallback: what the driver chain may try where the driver is refused
  // (auto: the ppdev device; direct: nothing).
  BasicDirectPort(uint16_t base, DriverFallback fallback) : base_(base), fallback_(fallback) {}
  uint8_t Read(uint16_t port) override { return Instructions::In(Map(port)); }
  void Write(uint16_t port, uint8_t value) override { Instructions::Out(Map(port), value); }
  std::string Describe() const override { return "direct " + HexText(base_); }
  std::optional<bool> ProbeFaults() override { return Instructions::ProbeFaults(); }
  std::string ProbeOutcome(bool faulted) const override {
    return faulted ? "port 0x71 read faulted" : "port 0x71 read completed";
  }
  DriverFallback WhenDriverRefused() const override { return fallback_; }

 private:
  // The program addresses the first port's registers; they land on the
  // card's real base. Any other port is used as given.
  uint16_t Map(uint16_t port) const {
    const uint16_t offset = static_cast<uint16_t>(port - kLptBase);
    return offset < kPortRegisterCount ? static_cast<uint16_t>(base_ + offset) : port;
  }
  uint16_t base_;
  DriverFallback fallback_;
};

using DirectPort = BasicDirectPort<CpuPortInstructions>;

}  // namespace lpt
