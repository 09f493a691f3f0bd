#pragma once
// The parallel port's three registers wired to the socket's pins, with the
// port's real inversions, and a chip (or nothing) in the socket.
//   control bit 0 nStrobe  -> AUX (inverted)     data D0..D7 -> VCC (all high = on)
//   control bit 1 nAutoFd  -> SCK (inverted)     status bit 7 Busy <- SO (inverted)
//   control bit 2 nInit    -> SI  (not inverted) other status bits read 1 (pull-ups)
//   control bit 3 nSelectIn-> CS  (inverted)
#include <cstdint>
#include <memory>

#include "sim/Chip.h"
#include "sim/Clock.h"
#include "sim/Trace.h"

namespace lpt::sim {

class Socket {
 public:
  explicit Socket(Clock& clock);
  void Insert(std::unique_ptr<Chip> chip);  // nullptr leaves the socket empty
  Chip* chip() { return chip_.get(); }

  void WriteRegister(unsigned offset, uint8_t value);  // 0 data, 2 control; 1 ignored
  uint8_t ReadRegister(unsigned offset);               // status: SO on bit 7; HighZ reads high

  Pins pins() const { return pins_; }
  Trace& trace() { return trace_; }
  Clock& clock() { return clock_; }
  // Virtual time each register access costs (1000 ns for a legacy port).
  void SetAccessCostNs(uint64_t ns) { accessCostNs_ = ns; }

 private:
  Clock& clock_;
  std::unique_ptr<Chip> chip_;
  Pins pins_;
  uint8_t data_ = 0, control_ = 0;
  uint64_t accessCostNs_ = 0;
  Trace trace_;
};

}  // namespace lpt::sim
