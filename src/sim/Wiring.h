#pragma once
// The socket's side of an adapter (chips/Adapter.h): which chip pin each
// register bit reaches. The socket, the decoder and the VCD writer all turn
// registers into pin levels here, through the wiring the trace carries, so
// the model follows the same profile that the line layer drives by.
#include <cstdint>
#include <vector>

#include "chips/Wiring.h"
#include "sim/Chip.h"

namespace lpt {
struct Adapter;
}

namespace lpt::sim {

inline constexpr uint8_t kDataOffset = RegisterOffset(PortRegister::Data);
inline constexpr uint8_t kStatusOffset = RegisterOffset(PortRegister::Status);
inline constexpr uint8_t kControlOffset = RegisterOffset(PortRegister::Control);

// The programmer's lines by the chip pin they reach: the programmer's data
// out is the chip's SI, its data in the chip's SO. A pin with mask 0 is not
// wired: the board ties it high.
struct SocketWiring {
  LineWiring cs, sck, si, aux, so;
  // Data register bits that power the chip, all of them high; 0: the
  // board powers it (always on).
  uint8_t supplyMask = 0xFF;
  // Data-out reaches no status bit: every read shows the pull-up.
  bool soOpen = false;

  // The socket's own wiring (chips/Wiring.h).
  static constexpr SocketWiring Socket() {
    return {WiringOf(ProgrammerLine::Select),
            WiringOf(ProgrammerLine::Clock),
            WiringOf(ProgrammerLine::DataOut),
            WiringOf(ProgrammerLine::Aux),
            WiringOf(ProgrammerLine::DataIn),
            kSupplyOn,
            false};
  }
};

SocketWiring SocketWiringOf(const Adapter& adapter);
// A gang board's sockets, socket 1 first: each with its own select and
// data-out; one entry for any other adapter.
std::vector<SocketWiring> SocketWiringsOf(const Adapter& adapter);

constexpr bool PinLevel(LineWiring bit, uint8_t data, uint8_t control) {
  if (bit.mask == 0) return true;
  return LevelIn(bit, bit.reg == PortRegister::Data ? data : control);
}

// The input pins for the data and control registers' values. The chip's
// output (on the status register) stays out of this.
constexpr Pins PinsFrom(const SocketWiring& wiring, uint8_t data, uint8_t control) {
  Pins pins;
  pins.cs = PinLevel(wiring.cs, data, control);
  pins.sck = PinLevel(wiring.sck, data, control);
  pins.si = PinLevel(wiring.si, data, control);
  pins.aux = PinLevel(wiring.aux, data, control);
  pins.vcc = (data & wiring.supplyMask) == wiring.supplyMask;
  return pins;
}

// The status byte while the chip's output pin is at this level: bits that
// no line drives (inputs with pull-ups, reserved bits) read 1, as on most
// boards.
constexpr uint8_t StatusFor(const SocketWiring& wiring, bool soLevel) {
  return WithLevel(wiring.so, static_cast<uint8_t>(~wiring.so.mask), soLevel);
}

constexpr bool SoLevelFrom(const SocketWiring& wiring, uint8_t status) {
  return LevelIn(wiring.so, status);
}

}  // namespace lpt::sim
