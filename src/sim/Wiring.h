#pragma once
// The socket's side of the wiring table (chips/Wiring.h): which chip pin
// each programmer line reaches. The socket, the decoder and the VCD writer
// all turn registers into pin levels here, so the model follows the table
// that the line layer drives by.
#include <cstdint>

#include "chips/Wiring.h"
#include "sim/Chip.h"

namespace lpt::sim {

inline constexpr uint8_t kDataOffset = RegisterOffset(PortRegister::Data);
inline constexpr uint8_t kStatusOffset = RegisterOffset(PortRegister::Status);
inline constexpr uint8_t kControlOffset = RegisterOffset(PortRegister::Control);

// The programmer's lines by the chip pin they reach: the programmer's data
// out is the chip's SI, its data in the chip's SO.
inline constexpr LineWiring kAuxBit = WiringOf(ProgrammerLine::Aux);
inline constexpr LineWiring kSckBit = WiringOf(ProgrammerLine::Clock);
inline constexpr LineWiring kSiBit = WiringOf(ProgrammerLine::DataOut);
inline constexpr LineWiring kCsBit = WiringOf(ProgrammerLine::Select);
inline constexpr LineWiring kSoBit = WiringOf(ProgrammerLine::DataIn);
static_assert(kSoBit.reg == PortRegister::Status, "the chip's output is read as a status bit");
static_assert(LineBits(PortRegister::Data) == 0, "the data lines are the supply alone");

// Status bits that no socket line drives (inputs with pull-ups, reserved
// bits) read 1, as on most boards.
inline constexpr uint8_t kUndrivenStatusBits =
    static_cast<uint8_t>(~LineBits(PortRegister::Status));

constexpr bool PinLevel(LineWiring bit, uint8_t reg) {
  return LevelIn(bit, reg);
}

// The input pins for the data and control registers' values. Lines on the
// status register are the chip's outputs and stay out of this.
constexpr Pins PinsFrom(uint8_t data, uint8_t control) {
  auto level = [&](LineWiring bit) {
    return PinLevel(bit, bit.reg == PortRegister::Data ? data : control);
  };
  Pins pins;
  pins.cs = level(kCsBit);
  pins.sck = level(kSckBit);
  pins.si = level(kSiBit);
  pins.aux = level(kAuxBit);
  pins.vcc = data == kSupplyOn;
  return pins;
}

// The status byte while the chip's output pin is at this level.
constexpr uint8_t StatusFor(bool soLevel) {
  return WithLevel(kSoBit, kUndrivenStatusBits, soLevel);
}

constexpr bool SoLevelFrom(uint8_t status) {
  return PinLevel(kSoBit, status);
}

}  // namespace lpt::sim
