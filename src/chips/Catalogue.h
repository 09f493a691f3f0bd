#pragma once
// The parts this program knows, one constexpr table used by the command-line
// tool, the simulated chips and the tests. Facts from the parts' datasheets;
// where makers differ, the stricter value is taken: the slower cycle time
// and the smaller page.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lpt {

enum class ChipFamily { Spi25, Microwire93 };

struct ChipInfo {
  std::string_view name;  // as printed: "25040", "93C66"
  ChipFamily family;
  uint32_t sizeBytes;  // whole memory in bytes

  // 25-series only (0 and false on the 93-series)
  uint32_t pageBytes = 0;                 // WRITE rolls over within a page of this size
  bool addressBit8InInstruction = false;  // address bit 8 travels as bit 3 of READ/WRITE

  // 93-series only, per organisation (ORG high: x16 words, ORG low: x8 bytes)
  int addressBitsX16 = 0;
  int addressBitsX8 = 0;
  bool topAddressBitIgnored = false;  // 93C56 and 93C76: the highest address bit is don't-care

  // Datasheet maxima of the self-timed cycles, in milliseconds.
  uint32_t twcMaxMs = 0;    // WRITE / ERASE (25xx: WRITE, WRSR)
  uint32_t teralMaxMs = 0;  // 93xx ERAL
  uint32_t twralMaxMs = 0;  // 93xx WRAL
};

// 25xx: tWC 5 ms on the standard-temperature parts, 6 ms on some
// high-temperature ones; pages of 16 bytes on most parts, 8 on some. 93xx:
// WRITE/ERASE 2 to 6 ms by maker, ERAL up to 15 ms, WRAL up to 30 ms.
inline constexpr std::array<ChipInfo, 8> kCatalogue{{
    {.name = "25010",
     .family = ChipFamily::Spi25,
     .sizeBytes = 128,
     .pageBytes = 8,
     .addressBit8InInstruction = false,
     .twcMaxMs = 6},
    {.name = "25020",
     .family = ChipFamily::Spi25,
     .sizeBytes = 256,
     .pageBytes = 8,
     .addressBit8InInstruction = false,
     .twcMaxMs = 6},
    {.name = "25040",
     .family = ChipFamily::Spi25,
     .sizeBytes = 512,
     .pageBytes = 8,
     .addressBit8InInstruction = true,
     .twcMaxMs = 6},
    {.name = "93C46",
     .family = ChipFamily::Microwire93,
     .sizeBytes = 128,
     .addressBitsX16 = 6,
     .addressBitsX8 = 7,
     .topAddressBitIgnored = false,
     .twcMaxMs = 6,
     .teralMaxMs = 15,
     .twralMaxMs = 30},
    {.name = "93C56",
     .family = ChipFamily::Microwire93,
     .sizeBytes = 256,
     .addressBitsX16 = 8,
     .addressBitsX8 = 9,
     .topAddressBitIgnored = true,
     .twcMaxMs = 6,
     .teralMaxMs = 15,
     .twralMaxMs = 30},
    {.name = "93C66",
     .family = ChipFamily::Microwire93,
     .sizeBytes = 512,
     .addressBitsX16 = 8,
     .addressBitsX8 = 9,
     .topAddressBitIgnored = false,
     .twcMaxMs = 6,
     .teralMaxMs = 15,
     .twralMaxMs = 30},
    {.name = "93C76",
     .family = ChipFamily::Microwire93,
     .sizeBytes = 1024,
     .addressBitsX16 = 10,
     .addressBitsX8 = 11,
     .topAddressBitIgnored = true,
     .twcMaxMs = 6,
     .teralMaxMs = 15,
     .twralMaxMs = 30},
    {.name = "93C86",
     .family = ChipFamily::Microwire93,
     .sizeBytes = 2048,
     .addressBitsX16 = 10,
     .addressBitsX8 = 11,
     .topAddressBitIgnored = false,
     .twcMaxMs = 6,
     .teralMaxMs = 15,
     .twralMaxMs = 30},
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

// "25010, 25020, ..., 93C86": for messages that list what is known.
inline std::string KnownChipNames() {
  std::string names;
  for (const ChipInfo& chip : kCatalogue) {
    if (!names.empty()) names += ", ";
    names += chip.name;
  }
  return names;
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

// Every 93xx row must address exactly its memory in both organisations (with
// one spare bit where the top bit is ignored), and every 25xx row must fit
// the nine address bits the instruction set carries: a typo in the table
// fails the build instead of a chip.
constexpr bool CatalogueIsConsistent() {
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family == ChipFamily::Spi25) {
      const uint32_t addressable = chip.addressBit8InInstruction ? 512u : 256u;
      if (chip.sizeBytes > addressable || chip.pageBytes == 0) return false;
      if ((chip.pageBytes & (chip.pageBytes - 1)) != 0) return false;
      continue;
    }
    const int spare = chip.topAddressBitIgnored ? 1 : 0;
    for (int wordBits : {16, 8}) {
      const MicrowireGeometry geometry = GeometryFor(chip, wordBits);
      if ((1u << (geometry.addressBits - spare)) != geometry.words) return false;
    }
    if (chip.addressBitsX8 != chip.addressBitsX16 + 1) return false;
  }
  return true;
}
static_assert(CatalogueIsConsistent(), "a catalogue row disagrees with its own geometry");

}  // namespace lpt
