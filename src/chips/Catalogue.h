#pragma once
// The parts this program knows, one constexpr table used by the command-line
// tool, the simulated chips and the tests. Facts from the parts' datasheets.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lpt {

enum class ChipFamily { Spi25, Microwire93 };

struct ChipInfo {
  std::string_view name;  // as printed: "25040", "93C66"
  ChipFamily family;
  uint32_t sizeBytes;  // whole memory in bytes

  // 25-series
  uint32_t pageBytes;             // WRITE rolls over within a page of this size
  bool addressBit8InInstruction;  // address bit 8 travels as bit 3 of READ/WRITE

  // 93-series, per organisation (ORG high: x16 words, ORG low: x8 bytes)
  int addressBitsX16;
  int addressBitsX8;
  bool topAddressBitIgnored;  // 93C56 and 93C76: the highest address bit is don't-care

  // Datasheet maxima of the self-timed cycles, in milliseconds.
  uint32_t kTwcMaxMs;   // WRITE / ERASE (25xx: WRITE, WRSR)
  uint32_t kTeralMaxMs; // 93xx ERAL
  uint32_t kTwralMaxMs; // 93xx WRAL
};

inline constexpr std::array<ChipInfo, 8> kCatalogue{{
    {"25010", ChipFamily::Spi25, 128, 16, false, 0, 0, false, 5, 0, 0},
    {"25020", ChipFamily::Spi25, 256, 16, false, 0, 0, false, 5, 0, 0},
    {"25040", ChipFamily::Spi25, 512, 16, true, 0, 0, false, 5, 0, 0},
    {"93C46", ChipFamily::Microwire93, 128, 0, false, 6, 7, false, 5, 15, 30},
    {"93C56", ChipFamily::Microwire93, 256, 0, false, 8, 9, true, 5, 15, 30},
    {"93C66", ChipFamily::Microwire93, 512, 0, false, 8, 9, false, 5, 15, 30},
    {"93C76", ChipFamily::Microwire93, 1024, 0, false, 10, 11, true, 5, 15, 30},
    {"93C86", ChipFamily::Microwire93, 2048, 0, false, 10, 11, false, 5, 15, 30},
}};

// Case-insensitive look-up ("93c66" finds 93C66).
constexpr std::optional<ChipInfo> FindChip(std::string_view name) {
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size(); ++i) {
      char a = chip.name[i], b = name[i];
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
      if (a != b) same = false;
    }
    if (same) return chip;
  }
  return std::nullopt;
}

// Microwire geometry for one organisation.
struct MicrowireGeometry {
  int addressBits;
  int wordBits;    // 16 or 8
  uint32_t words;  // sizeBytes / (wordBits / 8)
};

constexpr MicrowireGeometry GeometryFor(const ChipInfo& chip, int wordBits) {
  return {wordBits == 16 ? chip.addressBitsX16 : chip.addressBitsX8, wordBits,
          chip.sizeBytes / static_cast<uint32_t>(wordBits / 8)};
}

}  // namespace lpt
