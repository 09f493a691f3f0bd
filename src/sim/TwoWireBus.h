#pragma once
// The levels of the two-wire bus in a 24-series position (the trace's
// wiring: the socket's, or a two-wire cable's), read back from the register
// trace. SCL, WP and the supply are what the host
// wrote. SDA is open-drain: low while the host pulls it (its data-out line
// low) or the chip does; the chip's pull shows only in the status reads, and
// it changes its pull only after SCL falls, so a read tells the chip's level
// from the SCL fall before it to the next fall. In a stretch with no read
// while the host lets SDA go, the chip is taken to let it go too.
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/Trace.h"

namespace lpt::sim {

struct BusLevels {
  uint64_t ns = 0;
  bool scl = false;
  bool sda = true;
  bool wp = false;
  bool vcc = false;
  bool operator==(const BusLevels&) const = default;
};

// The walk as the accesses come: each access is handed on with the levels
// after it once the stretch it belongs to has ended (at the next SCL fall,
// or at Flush), in order.
class TwoWireWalk {
 public:
  using Emit = std::function<void(const TraceEvent& event, const BusLevels& after)>;
  // wiring: a 24-series position (SocketWiring::twoWire).
  TwoWireWalk(const SocketWiring& wiring, uint8_t data, uint8_t control, Emit emit);

  // The levels at the start, before any access.
  BusLevels start() const;
  void Take(const TraceEvent& event);
  void Flush();

 private:
  SocketWiring wiring_;
  Emit emit_;
  uint8_t data_, control_;
  std::vector<TraceEvent> stretch_;       // the accesses since the last SCL fall
  uint8_t stretchData_, stretchControl_;  // the registers before them
  bool chipPulls_ = false;
};

// The levels at the trace's start (entry 0, at time 0), then after each of
// its accesses (entry i + 1 after event i, at its time), reads included.
std::vector<BusLevels> TwoWireLevels(const Trace& trace);

}  // namespace lpt::sim
