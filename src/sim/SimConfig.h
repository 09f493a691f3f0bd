#pragma once
// What follows "sim:" in the port option: a chip and its options.
//   sim[:CHIP][,KEY=VALUE...]
// CHIP: a catalogue part (any case) or one of the stand-alone faults empty,
// stuck-low, stuck-high; at most one, anywhere in the list. The keys, which
// sockets each applies to and what it means are the table SimKeys(); the
// README's table of keys is checked against it. Numbers are decimal or 0x
// hex. Keys and words are case-insensitive; FILE and PATH are taken as
// given. A key may appear once (fault= once per fault).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chips/Adapter.h"
#include "sim/Chip.h"
#include "sim/Clock.h"
#include "sim/Contact.h"
#include "sim/Wiring.h"

namespace lpt::sim {

// The chip simulated when the text names none (the command line names the
// chip of its -c instead).
inline constexpr std::string_view kDefaultSimChip = "25040";

struct SimConfig {
  std::string chip{kDefaultSimChip};  // as given, lower-cased
  std::string image;
  std::optional<int> org;
  Clock::Mode time = Clock::Mode::Real;
  uint64_t accessNs = 0;
  std::optional<uint32_t> twcMs;
  std::optional<uint32_t> eralMs, wralMs;
  // What the chip takes, in microseconds; each defaults to its maximum above.
  std::optional<uint64_t> twcActualUs, eralActualUs, wralActualUs;
  std::optional<uint32_t> pageBytes;
  uint8_t blockProtect = 0;
  std::optional<bool> wpen;         // 25080 and larger: WPEN at power-up (non-volatile)
  bool i2cFast = false;             // 24xx: the part takes fast-mode (400 kHz) timing
  bool i2cPinsUnconnected = false;  // 24xx: A2..A0 reach nothing inside the part
  bool holdsSda = false;            // 24xx: SDA held low by a read cut short
  // The socket's 24-series position: a 24xx part, or a socket without one
  // (empty, stuck) for a 24xx part that the program is told to expect.
  bool twoWire = false;
  bool writesIgnored = false;
  bool neverReady = false;
  bool badBitFault = false;
  std::optional<uint32_t> badAddress;
  int badBit = 0;
  std::optional<uint64_t> failAfter;
  // A production run's chips: feed chips come one after another, each
  // after gap-ms of empty socket and held for hold-ms, each starting as the
  // image (blank without one), which is then not stored back.
  std::optional<uint64_t> feed;
  uint64_t holdMs = 2000;
  uint64_t gapMs = 500;
  bool probeFault = false;
  ContactFaults contact;  // a bad contact on data-out
  // How the cable reaches the chip: a built-in adapter or a profile file;
  // empty: the command's adapter.
  std::optional<Adapter> adapter;
  // The cable wired otherwise than its profile says: two lines crossed, one
  // inverted, one open (an open input reads its pull-up, an open chip input
  // is high).
  std::optional<std::pair<ProgrammerLine, ProgrammerLine>> swap;
  std::optional<ProgrammerLine> invert;
  std::optional<ProgrammerLine> open;
  // loopback: the chip's data-in pin (or the line named) jumpered to its
  // data-out pin, no chip.
  ProgrammerLine bridge = ProgrammerLine::DataOut;
  // The ppdev device that the driver chain opens under probe=fault (Linux);
  // not the socket's, but given in the same text.
  std::optional<std::string> device;
  // A gang board (several sockets, "gang:" or a gang adapter): the keys of
  // one socket, KEY followed by its number (image2=FILE, fault3=...); the
  // plain keys are socket 1's. Checked when the sockets are built
  // (GangConfigs), once the adapter is known.
  struct SocketKey {
    std::size_t socket = 0;  // 1 for socket 1
    std::string key, value;
  };
  std::vector<SocketKey> socketKeys;
  std::vector<std::size_t> emptySockets;  // empty=N: no chip in socket N
};

// Which sockets a key applies to; elsewhere it is refused.
enum class KeyScope { AnySocket, MemoryChip, Spi25, Microwire93, I2c24 };

struct SimKey {
  std::string_view name;  // "twc-ms"
  std::string_view form;  // how the value is written: "N", "8|16", "FILE"
  KeyScope scope;
  // Takes the value into the config: "" when it is good, else what was
  // expected ("expected 8 or 16").
  std::string (*parse)(SimConfig& config, std::string_view value);
  std::string_view help;
  bool oncePerValue = false;  // fault=: once per fault rather than once
};

// Every key of the text, in the order the help lists them.
std::span<const SimKey> SimKeys();
// "25010, ..., 93c86, empty, stuck-low, stuck-high": every chip the text
// may name, from the catalogue.
std::string SimChipNames();

// Throws lpt::UsageError naming the bad key or value and what is expected.
// defaultChip is simulated when the text names no chip.
SimConfig ParseSimConfig(const std::string& text, std::string_view defaultChip = kDefaultSimChip);

// Builds the chip (nullptr for an empty socket) and loads its image; throws
// lpt::UsageError for a missing or wrong-sized image file. A 25xx or 93xx
// model comes wrapped in a sim::TimingCheckedChip with its family's limits.
std::unique_ptr<Chip> MakeChip(const SimConfig& config);

// The pins the socket wires through: the adapter's (the socket's own where
// none is given), with the wiring faults applied.
SocketWiring WiringFor(const SimConfig& config);

// The keys one socket of a gang takes with its number (image2=...).
bool IsSocketKey(std::string_view key);

// Each socket's own config on a gang of sockets (socket 1 first): the
// shared keys as given, the image, faults and actual cycle times of each
// socket its own; nullopt for an empty socket (empty=N). Throws
// UsageError for a socket number past sockets or a key that does not fit
// that socket's chip.
std::vector<std::optional<SimConfig>> GangConfigs(const SimConfig& config, std::size_t sockets);

// Writes the chip's memory to the image file (temporary file, then rename).
void StoreImage(Chip& chip, const std::string& path);

}  // namespace lpt::sim
