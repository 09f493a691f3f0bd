#pragma once
// How the port's register bits reach the socket's pins. The standard port
// inverts control bits 0, 1 and 3 and status bit 7 between register and pin;
// control bit 2 and the data lines pass straight through. The socket, the
// decoder and the VCD writer all turn registers into levels through this one
// table.
#include <cstdint>

#include "sim/Chip.h"

namespace lpt::sim {

inline constexpr uint8_t kDataOffset = 0;
inline constexpr uint8_t kStatusOffset = 1;
inline constexpr uint8_t kControlOffset = 2;

struct RegisterBit {
  uint8_t mask;
  bool inverted;  // the bit reads 1 while the pin is low
};

inline constexpr RegisterBit kAuxBit{0x01, true};  // control, nStrobe, pin 1
inline constexpr RegisterBit kSckBit{0x02, true};  // control, nAutoFd, pin 14
inline constexpr RegisterBit kSiBit{0x04, false};  // control, nInit, pin 16
inline constexpr RegisterBit kCsBit{0x08, true};   // control, nSelectIn, pin 17
inline constexpr RegisterBit kSoBit{0x80, true};   // status, Busy, pin 11

// The socket's supply comes from all eight data lines together.
inline constexpr uint8_t kSupplyOnData = 0xFF;

// Status bits that no socket line drives: bits 3..6 are inputs with pull-ups
// and bits 0..2 are reserved; both read 1 here, as on most boards.
inline constexpr uint8_t kUndrivenStatusBits = 0x7F;

constexpr bool PinLevel(RegisterBit bit, uint8_t reg) {
  return ((reg & bit.mask) != 0) != bit.inverted;
}

constexpr Pins PinsFrom(uint8_t data, uint8_t control) {
  Pins pins;
  pins.cs = PinLevel(kCsBit, control);
  pins.sck = PinLevel(kSckBit, control);
  pins.si = PinLevel(kSiBit, control);
  pins.aux = PinLevel(kAuxBit, control);
  pins.vcc = data == kSupplyOnData;
  return pins;
}

// The status byte while the chip's output pin is at this level.
constexpr uint8_t StatusFor(bool soLevel) {
  return static_cast<uint8_t>(kUndrivenStatusBits |
                              ((soLevel != kSoBit.inverted) ? kSoBit.mask : 0));
}

constexpr bool SoLevelFrom(uint8_t status) {
  return PinLevel(kSoBit, status);
}

}  // namespace lpt::sim
