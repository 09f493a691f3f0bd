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

// Takes the events as they come, for a trace too long to hold (Socket::StreamTrace).
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // The data and control registers before the first event, and how they
  // reach the chip's pins; on a gang board every socket's wiring, socket 1
  // (wiring) first (empty for a single socket).
  virtual void Start(uint8_t data, uint8_t control, const SocketWiring& wiring,
                     const std::vector<SocketWiring>& gang) = 0;
  virtual void Take(const TraceEvent& event) = 0;
};

// The events held in memory, for tests and the workbench's Bus pane.
struct Trace {
  std::vector<TraceEvent> events;
  // The data and control registers just before the first event: the socket
  // takes them when it records into an empty trace (also after Clear).
  uint8_t startData = 0, startControl = 0;
  // How the registers reached the chip's pins on the socket that recorded it.
  SocketWiring wiring = SocketWiring::Socket();
  // A gang board: every socket's wiring, socket 1 (the one above) first;
  // empty for a single socket.
  std::vector<SocketWiring> gang;
  bool enabled = true;
  void Clear() { events.clear(); }
};

}  // namespace lpt::sim
