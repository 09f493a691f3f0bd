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
  // The 24-series position: sck is SCL, si SDA as the host pulls it, so
  // SDA's read-back at the chip, aux WP; cs reaches no pin.
  bool twoWire = false;
  // si is an open-drain bus line (SDA): the host only pulls it low, and a
  // status read shows the host's pull and the chip's together.
  bool siOpenDrain = false;
  // SCL read back at the pin, where the cable has an input for it.
  LineWiring sckSense{ProgrammerLine::DataIn, PortRegister::Status, 0, false};
  // The level of an aux pin that no line reaches: the board's pull-up (a
  // 25xx's WP off, a 93xx in x16), or in the 24-series position WP tied to
  // ground (writes allowed), as adapters without a WP line wire it.
  bool auxUnwiredHigh = true;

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
  // The socket's 24-series position (chips/Wiring.h, kI2cSocketWiring),
  // as the built-in socket profile gives it.
  static constexpr SocketWiring SocketTwoWire() {
    SocketWiring wiring = Socket();
    wiring.cs.mask = 0;
    for (const I2cSocketLine& two : kI2cSocketWiring) {
      const LineWiring carried = WiringOf(two.line);
      switch (two.signal) {
        case I2cSignal::Scl:
          wiring.sck = carried;
          break;
        case I2cSignal::SdaPull:
          wiring.si = carried;
          break;
        case I2cSignal::SdaSense:
          wiring.so = carried;
          break;
        case I2cSignal::Wp:
          wiring.aux = carried;
          break;
        case I2cSignal::SclSense:
          wiring.sckSense = carried;
          break;
      }
    }
    wiring.twoWire = true;
    wiring.siOpenDrain = KindOf(I2cSignal::SdaPull) == I2cLineKind::OpenDrain;
    wiring.auxUnwiredHigh = false;
    return wiring;
  }
};

// The adapter's serial lines (25xx, 93xx), or its 24-series position.
SocketWiring SocketWiringOf(const Adapter& adapter);
SocketWiring TwoWireWiringOf(const Adapter& adapter);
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
  pins.aux = wiring.aux.mask == 0 ? wiring.auxUnwiredHigh : PinLevel(wiring.aux, data, control);
  pins.vcc = (data & wiring.supplyMask) == wiring.supplyMask;
  return pins;
}

// The status byte while the chip's output pin is at this level (and SCL,
// where the cable reads it back, at sckLevel): bits that no line drives
// (inputs with pull-ups, reserved bits) read 1, as on most boards.
constexpr uint8_t StatusFor(const SocketWiring& wiring, bool soLevel, bool sckLevel = true) {
  uint8_t status = WithLevel(wiring.so, static_cast<uint8_t>(~wiring.so.mask), soLevel);
  if (wiring.sckSense.mask != 0) status = WithLevel(wiring.sckSense, status, sckLevel);
  return status;
}

constexpr bool SoLevelFrom(const SocketWiring& wiring, uint8_t status) {
  return LevelIn(wiring.so, status);
}

}  // namespace lpt::sim
