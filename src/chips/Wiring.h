#pragma once
// How the programmer's lines sit on the parallel port: which register and
// bit carries each line, and whether the port inverts it between register
// and pin. The line layer, every backend's register range and the simulated
// socket all derive from this one table; an adapter wired differently is a
// different table here and nowhere else.
//
// Lines are named from the programmer's side: DataOut is the programmer's
// output into the chip (the chip's serial data in), DataIn the programmer's
// input from the chip (the chip's serial data out).
#include <cstddef>
#include <cstdint>
#include <optional>

namespace lpt {

// The first parallel port's base, as the program addresses it; a backend
// maps these addresses onto the card's real base (--base).
inline constexpr uint16_t kLptBase = 0x378;

// The port's registers that the socket uses, by offset from the base.
enum class PortRegister : uint8_t { Data = 0, Status = 1, Control = 2 };
inline constexpr uint16_t kPortRegisterCount = 3;

constexpr uint16_t RegisterOffset(PortRegister reg) {
  return static_cast<uint16_t>(reg);
}

constexpr uint16_t PortAddress(PortRegister reg) {
  return static_cast<uint16_t>(kLptBase + RegisterOffset(reg));
}

// The register a port number addresses; nullopt outside the three, which
// reach no socket line.
constexpr std::optional<PortRegister> RegisterAt(uint16_t port) {
  const uint16_t offset = static_cast<uint16_t>(port - kLptBase);
  if (offset >= kPortRegisterCount) return std::nullopt;
  return static_cast<PortRegister>(offset);
}

enum class ProgrammerLine : uint8_t { Aux, Clock, DataOut, Select, DataIn };

struct LineWiring {
  ProgrammerLine line;
  PortRegister reg;
  uint8_t mask;
  bool inverted;  // the port inverts it: the bit reads 1 while the pin is low
};

// Standard-mode PC parallel port, signal names and 25-pin connector pins.
inline constexpr LineWiring kLineWiring[] = {
    {ProgrammerLine::Aux, PortRegister::Control, 0x01,
     true},  // nStrobe, pin 1: WP (25xx), ORG (93xx)
    {ProgrammerLine::Clock, PortRegister::Control, 0x02, true},     // nAutoFd, pin 14: serial clock
    {ProgrammerLine::DataOut, PortRegister::Control, 0x04, false},  // nInit, pin 16: into the chip
    {ProgrammerLine::Select, PortRegister::Control, 0x08, true},  // nSelectIn, pin 17: chip select
    {ProgrammerLine::DataIn, PortRegister::Status, 0x80, true},   // Busy, pin 11: out of the chip
};

// The two-wire (24-series) signals an adapter may carry, each with its kind
// of line. SCL is driven like a serial clock; SDA is one open-drain bus
// line that the programmer can only pull low (a pull-up to the chip's
// supply makes it high) and reads back at the chip on an input of its own;
// WP is driven. SCL may be read back too (a cable that loops it to an
// input), which the self-test uses.
enum class I2cLineKind : uint8_t {
  Driven,     // the programmer sets the pin's level
  OpenDrain,  // low pulls the bus line low; high lets it go (the pull-up or the chip decides)
  Sensed,     // the programmer reads the bus line's level
};
enum class I2cSignal : uint8_t { Scl, SclSense, SdaPull, SdaSense, Wp };
inline constexpr std::size_t kI2cSignalCount = 5;

constexpr I2cLineKind KindOf(I2cSignal signal) {
  switch (signal) {
    case I2cSignal::SdaPull:
      return I2cLineKind::OpenDrain;
    case I2cSignal::SclSense:
    case I2cSignal::SdaSense:
      return I2cLineKind::Sensed;
    case I2cSignal::Scl:
    case I2cSignal::Wp:
      break;
  }
  return I2cLineKind::Driven;
}

// The line of the timed-edge engine that a signal plays on the two-wire
// bus: SCL is the engine's clock, SDA's pull its data into the chip, SDA's
// read-back its sample of the chip's output, WP the aux line. SCL's
// read-back plays none (it is tagged as an input).
constexpr ProgrammerLine EngineLineOf(I2cSignal signal) {
  switch (signal) {
    case I2cSignal::Scl:
      return ProgrammerLine::Clock;
    case I2cSignal::SdaPull:
      return ProgrammerLine::DataOut;
    case I2cSignal::Wp:
      return ProgrammerLine::Aux;
    case I2cSignal::SclSense:
    case I2cSignal::SdaSense:
      break;
  }
  return ProgrammerLine::DataIn;
}
constexpr bool PlaysEngineLine(I2cSignal signal) {
  return signal != I2cSignal::SclSense;
}

// The socket's 24-series position: the socket's own lines in other roles
// (the built-in socket profile says the same). SCL on the clock line, SDA
// pulled through the socket's open-drain stage by the data-into-chip line
// and read back on the data-out line, WP on aux. The select line reaches no
// pin there and stays at its rest level; A2..A0 are tied low.
struct I2cSocketLine {
  I2cSignal signal;
  ProgrammerLine line;  // the socket line that carries it (register, bit, inversion)
};
inline constexpr I2cSocketLine kI2cSocketWiring[] = {
    {I2cSignal::Scl, ProgrammerLine::Clock},        // nAutoFd, pin 14: SCL
    {I2cSignal::SdaPull, ProgrammerLine::DataOut},  // nInit, pin 16: SDA
    {I2cSignal::SdaSense, ProgrammerLine::DataIn},  // Busy, pin 11: SDA at the chip
    {I2cSignal::Wp, ProgrammerLine::Aux},           // nStrobe, pin 1: WP
};
// A2..A0 of the socket's 24-series position, as the control byte carries them.
inline constexpr uint8_t kI2cSocketAddressPins = 0;

// The socket's supply: all eight data lines together, not inverted.
inline constexpr PortRegister kSupplyRegister = PortRegister::Data;
inline constexpr uint8_t kSupplyOn = 0xFF;
inline constexpr uint8_t kSupplyOff = 0x00;

constexpr LineWiring WiringOf(ProgrammerLine line) {
  for (const LineWiring& wiring : kLineWiring) {
    if (wiring.line == line) return wiring;
  }
  throw "a line missing from the wiring table";  // a compile error in constant evaluation
}

// Whether the line's bit is set in a register that holds the pin at level.
constexpr bool BitSetFor(LineWiring wiring, bool level) {
  return level != wiring.inverted;
}

// The pin level that a register value gives the line.
constexpr bool LevelIn(LineWiring wiring, uint8_t registerValue) {
  return ((registerValue & wiring.mask) != 0) != wiring.inverted;
}

// The register value with the line's bit set to hold its pin at level,
// other bits as in registerValue.
constexpr uint8_t WithLevel(LineWiring wiring, uint8_t registerValue, bool level) {
  return static_cast<uint8_t>(BitSetFor(wiring, level) ? registerValue | wiring.mask
                                                       : registerValue & ~wiring.mask);
}

// The bits of a register that carry lines; the others reach no socket line.
constexpr uint8_t LineBits(PortRegister reg) {
  uint8_t bits = 0;
  for (const LineWiring& wiring : kLineWiring) {
    if (wiring.reg == reg) bits = static_cast<uint8_t>(bits | wiring.mask);
  }
  return bits;
}

// The register value that holds every line in it low.
constexpr uint8_t AllLinesLow(PortRegister reg) {
  uint8_t value = 0;
  for (const LineWiring& wiring : kLineWiring) {
    if (wiring.reg == reg) value = WithLevel(wiring, value, false);
  }
  return value;
}

}  // namespace lpt
