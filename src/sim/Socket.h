#pragma once
// The parallel port's three registers wired to the socket's pins as the
// wiring table says (sim/Wiring.h, from chips/Wiring.h), with the port's
// real inversions, and a chip (or nothing) in the socket. The supply is on
// while all eight data lines are high; status bits that no line drives read
// 1 (pull-ups). Offsets other than the three registers are not decoded:
// writes do nothing and reads give 0xFF. Every access is recorded in the
// trace at the clock's time, then the access cost passes. A bad contact
// on data-out (sim/Contact.h) can sit between the chip and the status
// register.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/Chip.h"
#include "sim/Clock.h"
#include "sim/Contact.h"
#include "sim/Trace.h"
#include "sim/Wiring.h"

namespace lpt::sim {

class Socket {
 public:
  explicit Socket(Clock& clock);
  // The pins from now on reach the registers as wiring says (the socket's
  // own wiring until then); the trace carries it. Where the wiring's SDA is
  // open-drain (the 24-series position) a status read shows SDA at the
  // chip, the host's pull and the chip's together; elsewhere the chip's
  // output alone.
  void SetWiring(const SocketWiring& wiring);
  const SocketWiring& wiring() const { return trace_.wiring; }
  void Insert(std::unique_ptr<Chip> chip);  // nullptr leaves the socket empty
  Chip* chip() { return chip_.get(); }

  // A gang board: several sockets on the port, each wired as its entry
  // says (its own select and data-out, the other lines shared), socket 1
  // first; socket 1 is the wiring and chip above. A status read gives
  // every socket's data-out at once, each on its own bit. The trace
  // carries every wiring.
  void SetGang(const std::vector<SocketWiring>& wirings);
  std::size_t sockets() const { return 1 + others_.size(); }
  // socket: 0 for socket 1.
  void InsertAt(std::size_t socket, std::unique_ptr<Chip> chip);
  Chip* chipAt(std::size_t socket);
  Pins pinsAt(std::size_t socket) const;

  void WriteRegister(unsigned offset, uint8_t value);  // data, control; status ignored
  uint8_t ReadRegister(unsigned offset);               // status: SO's level; HighZ reads high

  Pins pins() const { return pins_; }
  Trace& trace() { return trace_; }
  // Also hands every access to sink from now on, whether or not the trace
  // holds it (nullptr stops that). The sink must outlive the socket or be
  // taken away first.
  void StreamTrace(TraceSink* sink);
  Clock& clock() { return clock_; }
  // Virtual time each register access costs (1000 ns for a legacy port).
  void SetAccessCostNs(uint64_t ns) { accessCostNs_ = ns; }
  // Puts a bad contact on the data-out pin; a clean socket has none.
  void SetContact(const ContactFaults& faults) { contact_.emplace(faults); }

 private:
  void Record(uint8_t offset, uint8_t value, bool write, uint64_t nowNs);

  // Sockets 2 and up of a gang board.
  struct Position {
    SocketWiring wiring;
    std::unique_ptr<Chip> chip;
    Pins pins;
  };

  Clock& clock_;
  std::vector<Position> others_;
  std::unique_ptr<Chip> chip_;
  uint8_t data_ = 0, control_ = 0;
  Pins pins_;
  uint64_t accessCostNs_ = 0;
  std::optional<Contact> contact_;
  Trace trace_;
  TraceSink* sink_ = nullptr;
};

}  // namespace lpt::sim
