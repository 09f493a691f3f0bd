#pragma once
// The levels of the two-wire bus in the socket's 24-series position, read
// back from the register trace. SCL, WP and the supply are what the host
// wrote. SDA is open-drain: low while the host pulls it (its data-out line
// low) or the chip does; the chip's pull shows only in the status reads, and
// it changes its pull only after SCL falls, so a read tells the chip's level
// from the SCL fall before it to the next fall. In a stretch with no read
// while the host lets SDA go, the chip is taken to let it go too.
#include <cstdint>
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

// The levels at the trace's start (entry 0, at time 0), then after each of
// its accesses (entry i + 1 after event i, at its time), reads included.
std::vector<BusLevels> TwoWireLevels(const Trace& trace);

}  // namespace lpt::sim
