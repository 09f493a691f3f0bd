#pragma once
// What follows "sim:" in the port option: a chip and its options.
//   sim[:CHIP][,KEY=VALUE...]
// CHIP: 25010 25020 25040 93c46 93c56 93c66 93c76 93c86 (any case), or the
//       stand-alone faults empty, stuck-low, stuck-high. Default 25040.
// KEY:  image=FILE      initial memory from FILE (its size must be the chip's);
//                       stored back, atomically, when the socket is closed
//       org=8|16        93xx ORG pin tied low/high (default: wired to AUX)
//       time=virtual|real   clock (default real; tests use virtual)
//       access-ns=N     virtual time each register access costs (default 0)
//       twc-ms=N        write-cycle time: 25xx WRITE/WRSR, 93xx WRITE/ERASE
//                       (default: the catalogue's maximum)
//       eral-ms=N, wral-ms=N   93xx ERAL / WRAL cycle times (default: catalogue)
//       page=N          25xx page size (default: catalogue)
//       bp=0..3         25xx block-protect bits at power-up (non-volatile)
//       fault=writes-ignored|never-ready|bad-bit
//       bad-addr=N, bad-bit=0..7   the byte and bit that read inverted (bad-bit)
//       fail-after=N    the port stops answering after N register accesses
//       probe=fault     the port probe reports a fault (driver path runs)
// Numbers are decimal or 0x hex. Keys and words are case-insensitive, FILE
// is taken as given. A key may appear once (fault= once per fault). Keys
// that do not fit the chip (org= on a 25xx, page= on a 93xx, image= on an
// empty socket) are refused.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sim/Chip.h"
#include "sim/Clock.h"

namespace lpt::sim {

struct SimConfig {
  std::string chip = "25040";  // as given, lower-cased
  std::string image;
  std::optional<int> org;
  Clock::Mode time = Clock::Mode::Real;
  uint64_t accessNs = 0;
  std::optional<uint32_t> twcMs;
  std::optional<uint32_t> eralMs, wralMs;
  std::optional<uint32_t> pageBytes;
  uint8_t blockProtect = 0;
  std::optional<bool> wpen;  // 25080 and larger: WPEN at power-up (non-volatile)
  bool writesIgnored = false;
  bool neverReady = false;
  std::optional<uint32_t> badAddress;
  int badBit = 0;
  std::optional<uint64_t> failAfter;
  bool probeFault = false;
};

// Throws lpt::UsageError naming the bad key or value and what is expected.
SimConfig ParseSimConfig(const std::string& text);

// Builds the chip (nullptr for an empty socket) and loads its image; throws
// lpt::UsageError for a missing or wrong-sized image file.
std::unique_ptr<Chip> MakeChip(const SimConfig& config);

// Writes the chip's memory to the image file (temporary file, then rename).
void StoreImage(Chip& chip, const std::string& path);

}  // namespace lpt::sim
