#pragma once
// Adapters: how a cable or socket puts the programmer's lines on the
// parallel port. A profile is data: for each line its register, bit and
// whether the cable inverts it; how the chip is supplied; the lines that
// enable the cable's buffer; and the levels each driven line rests at and is
// left at when the program ends. The socket's own wiring (chips/Wiring.h)
// is the built-in default; the cables people already own are built in
// beside it; a person's own profile is a small text file:
//
//   # my socket on a DT-006
//   select   = D2
//   clock    = D3
//   data-in  = D0          data into the chip (its SI / DI pin)
//   data-out = ~S7         out of the chip (SO / DO); ~: the cable inverts it
//   aux      = D1 idle:low WP (25xx) or ORG (93xx); optional
//   supply   = external    or "data" (all eight data lines), or D1 D2 ...
//   enable   = D6:low      a buffer enable and its level while in use
//
// A gang board holds several sockets on one port: clock, data-in and aux
// are shared, and each socket has its own select and its own data-out,
// given as one bit per socket in socket order (as many of each):
//
//   select   = D0 D1 D2 D3
//   data-out = S7 S6 S5 S4
//
// A cable for 24-series (two-wire) parts names SCL and SDA instead, or
// beside them (the socket's 24-series position shares its lines):
//
//   scl      = D0 sense:S4 SCL, driven; sense: where it reads back (optional)
//   sda      = D1 sense:S5 SDA, pulled low through an open-drain stage and let
//                          go for the pull-up; sense: where it reads back at
//                          the chip (needed: ACKs and data come back there)
//   wp       = C0          WP (24xx), driven; optional
//
// Bits: D0..D7 (data register, outputs), C0..C3 (control, outputs),
// S3..S7 (status, inputs). A profile names the four serial lines
// (25xx, 93xx), the two-wire ones (24xx), or both. One bit carries one
// signal of a position; the two positions may share a bit wired alike
// (same inversion and levels). Each driven line may add idle:LEVEL (its level
// while nothing runs, low by default) and exit:LEVEL (what it is left at
// when the program ends: its idle level by default; an enable line is
// released, the opposite of its level, by default).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chips/Wiring.h"

namespace lpt {

// One bit of the port, as a profile names it.
struct PortBit {
  PortRegister reg = PortRegister::Control;
  uint8_t mask = 0;

  bool operator==(const PortBit&) const = default;
};

// What a line is to the port: driven by the program, or sensed.
enum class LineKind : uint8_t { Output, Input };

struct AdapterLine {
  PortBit bit;
  bool cableInverts = false;  // the cable inverts it on top of the port's own inversion
  bool idle = false;          // level at the chip's pin while nothing runs
  bool exit = false;          // level left when the program ends
};

// A line the cable drives at a fixed level while the program uses it:
// the buffer's enable, or a power line for the buffer.
struct EnableLine {
  PortBit bit;
  bool level = false;  // at the port's pin, while in use
  bool exit = true;    // at the pin when the program ends
};

enum class SupplyKind : uint8_t {
  DataLines,  // given data lines high power the chip (the socket: all eight)
  External,   // the board or a separate supply powers the chip
};

inline constexpr std::size_t kProgrammerLineCount = 5;
// The most sockets a gang board holds: four selects and four of the status
// register's five inputs.
inline constexpr std::size_t kMaxGangSockets = 4;

struct Adapter {
  std::string name;     // "socket", "stk200", or the file's stem
  std::string summary;  // one line for the list
  std::string origin;   // "built in", or the file's path
  // By ProgrammerLine; an empty one is not wired (only Aux may be empty).
  std::array<std::optional<AdapterLine>, kProgrammerLineCount> lines{};
  SupplyKind supply = SupplyKind::DataLines;
  uint8_t supplyMask = 0xFF;  // DataLines: the data register bits that carry it
  std::vector<EnableLine> enables;
  // A gang board: each socket's select and data-out, socket 1 first (its
  // own are lines[Select] and lines[DataIn] too). Empty for one socket.
  std::vector<AdapterLine> gangSelects;
  std::vector<AdapterLine> gangDataOuts;
  // By I2cSignal, each of the kind KindOf gives: the 24-series position.
  // Empty ones are not wired (WP and SCL's read-back may be empty).
  std::array<std::optional<AdapterLine>, kI2cSignalCount> twoWire{};

  const std::optional<AdapterLine>& line(ProgrammerLine which) const {
    return lines[static_cast<std::size_t>(which)];
  }
  const std::optional<AdapterLine>& line(I2cSignal which) const {
    return twoWire[static_cast<std::size_t>(which)];
  }
  // The serial lines (select, clock, data-in, data-out) for 25xx and 93xx
  // parts; the two-wire ones (SCL, SDA and its read-back) for 24xx parts.
  bool hasSerialLines() const { return line(ProgrammerLine::Select).has_value(); }
  bool hasTwoWireLines() const { return line(I2cSignal::Scl).has_value(); }
  bool isDefault() const;
  // How many sockets the adapter drives: 1, or the gang board's count.
  std::size_t sockets() const { return gangSelects.empty() ? 1 : gangSelects.size(); }
  bool gang() const { return !gangSelects.empty(); }
};

// The kind of each programmer line: DataIn (the chip's data out) is sensed,
// the others are driven.
constexpr LineKind KindOf(ProgrammerLine line) {
  return line == ProgrammerLine::DataIn ? LineKind::Input : LineKind::Output;
}

// Whether the standard port inverts this bit between register and pin
// (control bits 0, 1 and 3, status bit 7).
bool PortInverts(PortBit bit);
// The register-to-pin table of one line: the port's inversion and the
// cable's together.
LineWiring WiringOf(const AdapterLine& line, ProgrammerLine which);
// The same for a two-wire signal, tagged with the engine line it plays.
LineWiring WiringOf(const AdapterLine& line, I2cSignal which);

// "D5", "S7", "C2".
std::string BitName(PortBit bit);
// The 25-pin connector's pin of a bit: D0 is pin 2, S7 pin 11, C1 pin 14.
int ConnectorPin(PortBit bit);
// The name a profile file uses for a line: "select", "clock", "data-in"
// (into the chip), "data-out" (out of the chip), "aux".
std::string_view ProfileName(ProgrammerLine line);
// "scl", "sda", "wp"; a read-back is its signal's "sense:".
std::string_view ProfileName(I2cSignal signal);

inline constexpr std::string_view kDefaultAdapterName = "socket";
// The environment variable that names the adapter when --adapter does not.
inline constexpr const char* kAdapterVariable = "LPT_EEPROM_ADAPTER";

// The socket's wiring, then the cables people already own.
std::span<const Adapter> BuiltInAdapters();
const Adapter& DefaultAdapter();

// A built-in name (any case) or a profile file's path. Throws UsageError:
// an unknown name lists the built-in ones; a file's error names the file,
// the line and what is wrong.
Adapter LoadAdapter(const std::string& nameOrFile);
// The profile text of a file; path is named in errors.
Adapter ParseAdapter(std::string_view text, const std::string& path);
// The option wins over the environment; neither gives the default.
Adapter ChooseAdapter(const std::optional<std::string>& option, const char* environment);

// What a profile holds, one line each, as `adapters` prints it.
std::vector<std::string> DescribeAdapter(const Adapter& adapter);

// Why a part of family cannot be used on the adapter (a 24xx part needs
// the two-wire lines, a 25xx or 93xx the serial ones); empty where it can.
std::string AdapterRefuses(const Adapter& adapter, bool twoWirePart, std::string_view part);

}  // namespace lpt
