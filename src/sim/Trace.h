#pragma once
// Every register access of the simulated socket, with its time.
#include <cstdint>
#include <vector>

#include "sim/Wiring.h"

namespace lpt::sim {

struct TraceEvent {
  uint64_t ns;     // clock time of the access
  uint8_t offset;  // 0 data, 1 status, 2 control
  uint8_t value;   // the byte written, or the byte read
  bool write;
};

struct Trace {
  std::vector<TraceEvent> events;
  // The data and control registers just before the first event: the socket
  // takes them when it records into an empty trace (also after Clear).
  uint8_t startData = 0, startControl = 0;
  // How the registers reached the chip's pins on the socket that recorded it.
  SocketWiring wiring = SocketWiring::Socket();
  bool enabled = true;
  void Clear() { events.clear(); }
};

}  // namespace lpt::sim
