#pragma once
// The programmer's lines at full speed, for the fast access path: one cached
// control image, one port write per change of it (several lines may change
// in one write), and waits given in nanoseconds that are met by reading a
// port register as many times as the port's access cost needs. Which bit
// carries which line comes from the wiring table (chips/Wiring.h), as in
// the reference line layer (hard).
//
// Time here is a lower bound of the time that has really passed: every
// access counts its cost, every wait what it waited. A wait therefore never
// ends early, whatever else the program does between two accesses.
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "chips/Wiring.h"
#include "hardware/LineMap.h"
#include "hardware/hard.h"

namespace lpt {

// What one port access costs at least, in nanoseconds: what the backend
// declares (the simulated socket), else measured on the port now (see
// MeasureAccessNs). 0 means an access takes no time that can be counted on.
uint64_t PortAccessNs();
// Times the active port: the fastest of several runs of register reads,
// taken at three quarters, so that no single access is assumed to wait
// longer than it does. At least 1 ns.
uint64_t MeasureAccessNs();
// "1000 ns per access (declared by the simulated socket)", "840 ns per
// access (measured)": for the start-up report.
std::string PortAccessText();

// A chip that stayed busy after its cycle's timeout: "chip still busy after
// 30 ms at 0x010". Nothing after it reached the chip.
class ChipStillBusy : public std::runtime_error {
 public:
  // where: "at 0x010", "after ERAL".
  ChipStillBusy(uint64_t waitedMs, const std::string& where);
  // A busy chip met by a step that says more itself (the check before a
  // command, with the cell it left changed).
  explicit ChipStillBusy(const std::string& whole) : std::runtime_error(whole) {}
};

struct LineLevel {
  ProgrammerLine line;
  bool level;
};

class FastLines {
 public:
  // accessNs: what one access costs at least. With 0 (the simulated
  // socket's default) every wait is met by the clock instead, rounded up to
  // whole microseconds: that floor of 1 us per wait keeps every line minimum
  // of both families, the longest of which is 500 ns.
  // map: the adapter's lines, the active one's by default.
  explicit FastLines(uint64_t accessNs, const LineMap& map = ActiveLineMap());

  uint64_t accessNs() const { return accessNs_; }
  // Nanoseconds since this face was made, as a lower bound (see above).
  uint64_t now() const { return nowNs_; }

  // Writes the control image once with every line given at its level (the
  // others as they are); nothing when no level changes. Returns the time of
  // the change, which is when the lines reach their new levels.
  uint64_t Change(std::initializer_list<LineLevel> levels);
  uint64_t Set(ProgrammerLine line, bool level) { return Change({{line, level}}); }
  bool Level(ProgrammerLine line) const;
  // One status read: the level of the chip's data out. Returns the level;
  // the read happened at the time now() had before the call.
  bool Sample();

  // A gang board (several sockets on one port; one everywhere else): the
  // sockets that the select line means from now on, bit n for socket n+1.
  // The others' selects stay where they are, which between two frames is
  // inactive. Every socket at first. Level(Select) and Sample() speak of
  // the lowest socket targeted.
  void Target(uint8_t sockets);
  uint8_t targets() const { return targets_; }
  uint8_t everySocket() const { return static_cast<uint8_t>((1u << map_.sockets) - 1); }
  std::size_t sockets() const { return map_.sockets; }
  // One status read: bit n is the level of socket n+1's data out.
  uint8_t SampleSockets();

  // The next access comes no sooner than atNs.
  void WaitUntil(uint64_t atNs);
  void WaitSince(uint64_t sinceNs, uint64_t ns) { WaitUntil(sinceNs + ns); }

  // Every control line low, written whatever the image says; the supply
  // on; the idle levels of the family's lines (select inactive, ORG); then
  // the wait that lets the supply settle before any instruction. Returns
  // the time the idle levels were set.
  uint64_t PowerUp(std::initializer_list<LineLevel> idle);
  // Every control line low, the short wait, then the supply off.
  void PowerDown();
  // The registers as this face last wrote them, for LeaveLines.
  LineImages Images() const;

 private:
  // The data out of a socket (0 for socket 1).
  const LineWiring& DataInOf(std::size_t socket) const;
  void WriteControl(uint8_t image);
  void WriteData(uint8_t image);
  // Every line at its idle level, every enable on: the data register too
  // where the adapter has lines there.
  void WriteRest(std::initializer_list<LineLevel> idle = {});
  uint64_t WriteSupply(bool on);

  LineMap map_;
  uint64_t accessNs_;
  uint64_t nowNs_ = 0;
  uint8_t image_;      // the control register
  uint8_t dataImage_;  // the data register
  bool dataWritten_ = false;
  bool controlWritten_ = false;
  uint8_t targets_;
  std::size_t firstTarget_ = 0;
};

}  // namespace lpt
