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

// What an erased cell of every part here reads: all bits 1, a byte 0xFF and
// a 16-bit 93xx word 0xFFFF. Image files fill the bytes they leave out with
// the same byte, so that a gap reads as an erased chip.
inline constexpr uint8_t kErasedByte = 0xFF;
inline constexpr uint32_t kErasedWord = 0xFFFF;

// How a 93-series part picks its word width: by its ORG pin (high x16, low
// x8; the parts without a suffix and with suffix C), or fixed by the part
// (suffix A always x8, suffix B always x16), which then ignores ORG.
enum class Organisation { OrgPin, X8Only, X16Only };

struct ChipInfo {
  std::string_view name;   // as printed: "25040", "93C66"
  std::string_view alias;  // another number for the same part ("95040", "93C66C"), or empty
  ChipFamily family;
  uint32_t sizeBytes;  // whole memory in bytes

  // 25-series only (0 and false on the 93-series)
  uint32_t pageBytes = 0;   // WRITE rolls over within a page of this size
  int spiAddressBytes = 0;  // address bytes after READ/WRITE: 1 or 2 (16-bit address)
  // With one address byte, address bit 8 travels as bit 3 of READ/WRITE.
  bool addressBit8InInstruction = false;
  // Status bit 7 is WPEN (non-volatile). With WPEN set and WP low the status
  // register is locked; WP never blocks memory writes, only BP1:BP0 do.
  // Parts without it refuse every write while WP is low.
  bool statusHasWpen = false;

  // 93-series only, per organisation (ORG high: x16 words, ORG low: x8 bytes)
  Organisation organisation = Organisation::OrgPin;
  int addressBitsX16 = 0;
  int addressBitsX8 = 0;
  bool topAddressBitIgnored = false;  // 93C56 and 93C76: the highest address bit is don't-care

  // Datasheet maxima of the self-timed cycles, in milliseconds.
  uint32_t twcMaxMs = 0;    // WRITE / ERASE (25xx: WRITE, WRSR)
  uint32_t teralMaxMs = 0;  // 93xx ERAL
  uint32_t twralMaxMs = 0;  // 93xx WRAL
};

namespace catalogue_rows {

// The A (x8) and B (x16) variants of a 93xx part: the same memory and
// timing with the organisation fixed.
constexpr ChipInfo Fixed(const ChipInfo& part, std::string_view name, Organisation organisation) {
  ChipInfo fixed = part;
  fixed.name = name;
  fixed.alias = {};
  fixed.organisation = organisation;
  return fixed;
}

// 93xx: WRITE/ERASE 2 to 6 ms by maker, ERAL up to 15 ms, WRAL up to 30 ms;
// suffix C is the part with the ORG pin under another number.
constexpr ChipInfo k93C46{.name = "93C46",
                          .alias = "93C46C",
                          .family = ChipFamily::Microwire93,
                          .sizeBytes = 128,
                          .organisation = Organisation::OrgPin,
                          .addressBitsX16 = 6,
                          .addressBitsX8 = 7,
                          .topAddressBitIgnored = false,
                          .twcMaxMs = 6,
                          .teralMaxMs = 15,
                          .twralMaxMs = 30};
constexpr ChipInfo k93C56{.name = "93C56",
                          .alias = "93C56C",
                          .family = ChipFamily::Microwire93,
                          .sizeBytes = 256,
                          .organisation = Organisation::OrgPin,
                          .addressBitsX16 = 8,
                          .addressBitsX8 = 9,
                          .topAddressBitIgnored = true,
                          .twcMaxMs = 6,
                          .teralMaxMs = 15,
                          .twralMaxMs = 30};
constexpr ChipInfo k93C66{.name = "93C66",
                          .alias = "93C66C",
                          .family = ChipFamily::Microwire93,
                          .sizeBytes = 512,
                          .organisation = Organisation::OrgPin,
                          .addressBitsX16 = 8,
                          .addressBitsX8 = 9,
                          .topAddressBitIgnored = false,
                          .twcMaxMs = 6,
                          .teralMaxMs = 15,
                          .twralMaxMs = 30};
constexpr ChipInfo k93C76{.name = "93C76",
                          .alias = "93C76C",
                          .family = ChipFamily::Microwire93,
                          .sizeBytes = 1024,
                          .organisation = Organisation::OrgPin,
                          .addressBitsX16 = 10,
                          .addressBitsX8 = 11,
                          .topAddressBitIgnored = true,
                          .twcMaxMs = 6,
                          .teralMaxMs = 15,
                          .twralMaxMs = 30};
constexpr ChipInfo k93C86{.name = "93C86",
                          .alias = "93C86C",
                          .family = ChipFamily::Microwire93,
                          .sizeBytes = 2048,
                          .organisation = Organisation::OrgPin,
                          .addressBitsX16 = 10,
                          .addressBitsX8 = 11,
                          .topAddressBitIgnored = false,
                          .twcMaxMs = 6,
                          .teralMaxMs = 15,
                          .twralMaxMs = 30};

}  // namespace catalogue_rows

// 25010/020/040: tWC 5 ms on the standard-temperature parts, 6 ms on some
// high-temperature ones; pages of 16 bytes on most parts, 8 on some.
// 25080 .. 25512: 16-bit addresses, WPEN, tWC 5 ms; pages of 16 bytes on the
// 25080 and 25160 (32 on some makers'), 32, 64 and 128 bytes above. The "95"
// numbers are the same parts with the same instruction set and memory.
inline constexpr auto kCatalogue = [] {
  using catalogue_rows::Fixed;
  using enum Organisation;
  return std::array<ChipInfo, 25>{{
      {.name = "25010",
       .alias = "95010",
       .family = ChipFamily::Spi25,
       .sizeBytes = 128,
       .pageBytes = 8,
       .spiAddressBytes = 1,
       .addressBit8InInstruction = false,
       .twcMaxMs = 6},
      {.name = "25020",
       .alias = "95020",
       .family = ChipFamily::Spi25,
       .sizeBytes = 256,
       .pageBytes = 8,
       .spiAddressBytes = 1,
       .addressBit8InInstruction = false,
       .twcMaxMs = 6},
      {.name = "25040",
       .alias = "95040",
       .family = ChipFamily::Spi25,
       .sizeBytes = 512,
       .pageBytes = 8,
       .spiAddressBytes = 1,
       .addressBit8InInstruction = true,
       .twcMaxMs = 6},
      {.name = "25080",
       .alias = "95080",
       .family = ChipFamily::Spi25,
       .sizeBytes = 1024,
       .pageBytes = 16,
       .spiAddressBytes = 2,
       .statusHasWpen = true,
       .twcMaxMs = 5},
      {.name = "25160",
       .alias = "95160",
       .family = ChipFamily::Spi25,
       .sizeBytes = 2048,
       .pageBytes = 16,
       .spiAddressBytes = 2,
       .statusHasWpen = true,
       .twcMaxMs = 5},
      {.name = "25320",
       .alias = "95320",
       .family = ChipFamily::Spi25,
       .sizeBytes = 4096,
       .pageBytes = 32,
       .spiAddressBytes = 2,
       .statusHasWpen = true,
       .twcMaxMs = 5},
      {.name = "25640",
       .alias = "95640",
       .family = ChipFamily::Spi25,
       .sizeBytes = 8192,
       .pageBytes = 32,
       .spiAddressBytes = 2,
       .statusHasWpen = true,
       .twcMaxMs = 5},
      {.name = "25128",
       .alias = "95128",
       .family = ChipFamily::Spi25,
       .sizeBytes = 16384,
       .pageBytes = 64,
       .spiAddressBytes = 2,
       .statusHasWpen = true,
       .twcMaxMs = 5},
      {.name = "25256",
       .alias = "95256",
       .family = ChipFamily::Spi25,
       .sizeBytes = 32768,
       .pageBytes = 64,
       .spiAddressBytes = 2,
       .statusHasWpen = true,
       .twcMaxMs = 5},
      {.name = "25512",
       .alias = "95512",
       .family = ChipFamily::Spi25,
       .sizeBytes = 65536,
       .pageBytes = 128,
       .spiAddressBytes = 2,
       .statusHasWpen = true,
       .twcMaxMs = 5},
      catalogue_rows::k93C46,
      Fixed(catalogue_rows::k93C46, "93C46A", X8Only),
      Fixed(catalogue_rows::k93C46, "93C46B", X16Only),
      catalogue_rows::k93C56,
      Fixed(catalogue_rows::k93C56, "93C56A", X8Only),
      Fixed(catalogue_rows::k93C56, "93C56B", X16Only),
      catalogue_rows::k93C66,
      Fixed(catalogue_rows::k93C66, "93C66A", X8Only),
      Fixed(catalogue_rows::k93C66, "93C66B", X16Only),
      catalogue_rows::k93C76,
      Fixed(catalogue_rows::k93C76, "93C76A", X8Only),
      Fixed(catalogue_rows::k93C76, "93C76B", X16Only),
      catalogue_rows::k93C86,
      Fixed(catalogue_rows::k93C86, "93C86A", X8Only),
      Fixed(catalogue_rows::k93C86, "93C86B", X16Only),
  }};
}();

// Case-insensitive equality of two part numbers.
constexpr bool SameChipName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Case-insensitive look-up by name or alias ("93c66" and "93C66C" find
// 93C66, "95080" finds 25080); the row found carries its own name.
constexpr std::optional<ChipInfo> FindChip(std::string_view name) {
  for (const ChipInfo& chip : kCatalogue) {
    if (SameChipName(chip.name, name)) return chip;
    if (!chip.alias.empty() && SameChipName(chip.alias, name)) return chip;
  }
  return std::nullopt;
}

// "25010/95010, ..., 93C46/93C46C, 93C46A, ...": for messages that list
// what is known.
inline std::string KnownChipNames() {
  std::string names;
  for (const ChipInfo& chip : kCatalogue) {
    if (!names.empty()) names += ", ";
    names += chip.name;
    if (!chip.alias.empty()) {
      names += "/";
      names += chip.alias;
    }
  }
  return names;
}

// Whether the part works with words of wordBits (16 or 8).
constexpr bool HasWordBits(const ChipInfo& chip, int wordBits) {
  switch (chip.organisation) {
    case Organisation::X8Only:
      return wordBits == 8;
    case Organisation::X16Only:
      return wordBits == 16;
    case Organisation::OrgPin:
      break;
  }
  return wordBits == 8 || wordBits == 16;
}

// The word width a 93xx command takes when none is asked for: the fixed one,
// else x16 (ORG high).
constexpr int DefaultWordBits(const ChipInfo& chip) {
  return chip.organisation == Organisation::X8Only ? 8 : 16;
}

// "x8 only", "x16 only", "x16 or x8 by ORG": for messages and listings.
constexpr std::string_view OrganisationText(const ChipInfo& chip) {
  switch (chip.organisation) {
    case Organisation::X8Only:
      return "x8 only";
    case Organisation::X16Only:
      return "x16 only";
    case Organisation::OrgPin:
      break;
  }
  return "x16 or x8 by ORG";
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

namespace catalogue_rows {

constexpr bool PowerOfTwo(uint32_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

// A 25xx row: its address bytes reach exactly its memory, its page divides
// it, and the instruction bit A8 is used by the 512-byte one-byte part alone.
constexpr bool Spi25RowIsConsistent(const ChipInfo& chip) {
  if (!PowerOfTwo(chip.sizeBytes) || !PowerOfTwo(chip.pageBytes)) return false;
  if (chip.pageBytes > chip.sizeBytes) return false;
  if (chip.addressBitsX16 != 0 || chip.addressBitsX8 != 0 || chip.teralMaxMs != 0) return false;
  if (chip.organisation != Organisation::OrgPin) return false;
  if (chip.spiAddressBytes == 1) {
    return chip.addressBit8InInstruction == (chip.sizeBytes > 256u) && chip.sizeBytes <= 512u;
  }
  if (chip.spiAddressBytes == 2) {
    return !chip.addressBit8InInstruction && chip.sizeBytes > 512u && chip.sizeBytes <= 65536u;
  }
  return false;
}

// A 93xx row addresses exactly its memory in both organisations (with one
// spare bit where the top bit is ignored), and carries no 25xx fields.
constexpr bool Microwire93RowIsConsistent(const ChipInfo& chip) {
  if (chip.pageBytes != 0 || chip.spiAddressBytes != 0 || chip.addressBit8InInstruction ||
      chip.statusHasWpen) {
    return false;
  }
  const int spare = chip.topAddressBitIgnored ? 1 : 0;
  for (int wordBits : {16, 8}) {
    const MicrowireGeometry geometry = GeometryFor(chip, wordBits);
    if ((1u << (geometry.addressBits - spare)) != geometry.words) return false;
  }
  return chip.addressBitsX8 == chip.addressBitsX16 + 1;
}

// Every name and alias names one row only.
constexpr bool NamesAreUnique() {
  for (size_t i = 0; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].name.empty()) return false;
    for (size_t j = 0; j < kCatalogue.size(); ++j) {
      for (std::string_view mine : {kCatalogue[i].name, kCatalogue[i].alias}) {
        if (mine.empty()) continue;
        if (i != j && SameChipName(mine, kCatalogue[j].name)) return false;
        if (i != j && SameChipName(mine, kCatalogue[j].alias)) return false;
      }
    }
    if (SameChipName(kCatalogue[i].name, kCatalogue[i].alias)) return false;
  }
  return true;
}

}  // namespace catalogue_rows

// A typo in the table fails the build instead of a chip.
constexpr bool CatalogueIsConsistent() {
  for (const ChipInfo& chip : kCatalogue) {
    const bool consistent = chip.family == ChipFamily::Spi25
                                ? catalogue_rows::Spi25RowIsConsistent(chip)
                                : catalogue_rows::Microwire93RowIsConsistent(chip);
    if (!consistent) return false;
  }
  return catalogue_rows::NamesAreUnique();
}
static_assert(CatalogueIsConsistent(), "a catalogue row disagrees with its own geometry");

}  // namespace lpt
