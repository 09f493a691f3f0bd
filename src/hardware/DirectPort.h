#pragma once
// The processor's own port instructions on the card's registers.
#include <cstdint>
#include <string>

#include "hardware/PortBackend.h"
#include "hardware/PortInstructions.h"
#include "chips/Wiring.h"
#include "support/TextParse.h"

namespace lpt {

// The privilege probe: one direct read of port 0x71 (the real-time clock's
// data port) under a fault handler. True when the instruction faulted.
bool DirectReadFaults();

// Why a direct access faults on this system, for the PortFault's message.
const char* DirectAccessFaultReason();

// Off the path of every access: a faulted access ends here, as a PortFault
// naming the port ("writing port 0x37A faulted: ...").
[[noreturn]] void ThrowDirectAccessFault(const char* access, uint16_t port);

// What the direct backend runs: the processor's guarded instructions and the
// probe. A test puts an emulated card in their place. In and Out return true
// when the access faulted; FaultGuard is held for the backend's lifetime.
struct CpuPortInstructions {
  // An access without the right to the port faults: the handler turns that
  // into a result rather than the end of the process.
  using FaultGuard = PortFaultHandler;
  static bool In(uint16_t port, uint8_t& value) { return GuardedInByte(port, value); }
  static bool Out(uint16_t port, uint8_t value) { return GuardedOutByte(port, value); }
  static bool ProbeFaults() { return DirectReadFaults(); }
};

template <class Instructions>
class BasicDirectPort final : public PortBackend {
 public:
  // fallback: what the driver chain may try where the driver is refused
  // (auto: the ppdev device; direct: nothing).
  BasicDirectPort(uint16_t base, DriverFallback fallback) : base_(base), fallback_(fallback) {}
  uint8_t Read(uint16_t port) override {
    const uint16_t target = Map(port);
    uint8_t value;
    if (Instructions::In(target, value)) ThrowDirectAccessFault("reading", target);
    return value;
  }
  void Write(uint16_t port, uint8_t value) override {
    const uint16_t target = Map(port);
    if (Instructions::Out(target, value)) ThrowDirectAccessFault("writing", target);
  }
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
  typename Instructions::FaultGuard faultGuard_;
};

using DirectPort = BasicDirectPort<CpuPortInstructions>;

}  // namespace lpt
