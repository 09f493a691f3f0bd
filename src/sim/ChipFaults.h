#pragma once
// Faults a real chip model can be given, so the program's handling of a bad
// part can be tried on the simulated socket.
#include <cstdint>
#include <optional>
#include <vector>

namespace lpt::sim {

struct ChipFaults {
  bool writesIgnored = false;          // instructions decode, cycles run, nothing changes
  bool neverReady = false;             // a started write cycle never ends
  std::optional<uint32_t> badAddress;  // this byte reads back with badBit inverted
  int badBit = 0;

  // The byte as the chip puts it on its output.
  uint8_t Read(const std::vector<uint8_t>& memory, uint32_t address) const {
    uint8_t value = memory[address];
    if (badAddress && *badAddress == address) value ^= static_cast<uint8_t>(1u << badBit);
    return value;
  }
};

}  // namespace lpt::sim
