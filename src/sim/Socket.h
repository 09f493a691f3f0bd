#pragma once
// The parallel port's three registers wired to the socket's pins, with the
// port's real inversions, and a chip (or nothing) in the socket.
//   control bit 0 nStrobe  -> AUX (inverted)     data D0..D7 -> VCC (all high = on)
//   control bit 1 nAutoFd  -> SCK (inverted)     status bit 7 Busy <- SO (inverted)
//   control bit 2 nInit    -> SI  (not inverted) other status bits read 1 (pull-ups)
//   control bit 3 nSelectIn-> CS  (inverted)
// Control bits 4..7 reach no socket line (standard mode). Offsets other than
// 0..2 are not decoded: writes do nothing and reads give 0xFF. Every access
// is recorded in the trace at the clock's time, then the access cost passes.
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
  void Record(uint8_t offset, uint8_t value, bool write, uint64_t nowNs);

  Clock& clock_;
  std::unique_ptr<Chip> chip_;
  uint8_t data_ = 0, control_ = 0;
  Pins pins_;
  uint64_t accessCostNs_ = 0;
  Trace trace_;
};

}  // namespace lpt::sim
