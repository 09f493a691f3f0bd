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

enum class ChipFamily { Spi25, Microwire93, I2c24 };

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
  std::string_view name;  // as printed: "25040", "93C66"
  // Other numbers the same part is sold under, '/' between them ("95040",
  // "24LC256/24AA256/AT24C256"), or empty.
  std::string_view alias;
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

  // 24-series only (0 on the others); pageBytes above is the page here too.
  int i2cAddressBytes = 0;  // address bytes after the control byte: 1 or 2 (high byte first)
  // Address bits above the address bytes that ride in the control byte in
  // place of the A2..A0 pins (P0, P1, P2: the 24C04, 24C08, 24C16).
  int i2cBlockBits = 0;

  // 93-series only, per organisation (ORG high: x16 words, ORG low: x8 bytes)
  Organisation organisation = Organisation::OrgPin;
  int addressBitsX16 = 0;
  int addressBitsX8 = 0;
  bool topAddressBitIgnored = false;  // 93C56 and 93C76: the highest address bit is don't-care

  // Datasheet maxima of the self-timed cycles, in milliseconds.
  uint32_t twcMaxMs = 0;    // WRITE / ERASE (25xx: WRITE, WRSR; 24xx: tWR after STOP)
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

// 24xx: one address byte up to 2 Kbyte (block bits above 256 bytes), two
// above; tWR 5 ms, 10 ms on some old 24C01/02; the 24LC, 24AA and AT24C
// numbers are the same parts.
constexpr ChipInfo I2c24(std::string_view name, std::string_view alias, uint32_t sizeBytes,
                         uint32_t pageBytes, int addressBytes, int blockBits, uint32_t twcMaxMs) {
  return {.name = name,
          .alias = alias,
          .family = ChipFamily::I2c24,
          .sizeBytes = sizeBytes,
          .pageBytes = pageBytes,
          .i2cAddressBytes = addressBytes,
          .i2cBlockBits = blockBits,
          .twcMaxMs = twcMaxMs};
}

}  // namespace catalogue_rows

// 25010/020/040: tWC 5 ms on the standard-temperature parts, 6 ms on some
// high-temperature ones; pages of 16 bytes on most parts, 8 on some.
// 25080 .. 25512: 16-bit addresses, WPEN, tWC 5 ms; pages of 16 bytes on the
// 25080 and 25160 (32 on some makers'), 32, 64 and 128 bytes above. The "95"
// numbers are the same parts with the same instruction set and memory.
inline constexpr auto kCatalogue = [] {
  using catalogue_rows::Fixed;
  using catalogue_rows::I2c24;
  using enum Organisation;
  return std::array<ChipInfo, 35>{{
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
      I2c24("24C01", "24LC01/24AA01/AT24C01", 128, 8, 1, 0, 10),
      I2c24("24C02", "24LC02/24AA02/AT24C02", 256, 8, 1, 0, 10),
      I2c24("24C04", "24LC04/24AA04/AT24C04", 512, 16, 1, 1, 5),
      I2c24("24C08", "24LC08/24AA08/AT24C08", 1024, 16, 1, 2, 5),
      I2c24("24C16", "24LC16/24AA16/AT24C16", 2048, 16, 1, 3, 5),
      I2c24("24C32", "24LC32/24AA32/AT24C32", 4096, 32, 2, 0, 5),
      I2c24("24C64", "24LC64/24AA64/AT24C64", 8192, 32, 2, 0, 5),
      I2c24("24C128", "24LC128/24AA128/AT24C128", 16384, 64, 2, 0, 5),
      I2c24("24C256", "24LC256/24AA256/AT24C256", 32768, 64, 2, 0, 5),
      I2c24("24C512", "24LC512/24AA512/AT24C512", 65536, 128, 2, 0, 5),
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

// The index'th of a row's aliases ('/' between them); empty past the last.
constexpr std::string_view AliasAt(const ChipInfo& chip, size_t index) {
  std::string_view rest = chip.alias;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view one = rest.substr(0, slash);
    if (index-- == 0) return one;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return {};
}

// Whether name is one of the row's aliases.
constexpr bool IsAliasOf(const ChipInfo& chip, std::string_view name) {
  for (size_t i = 0; !AliasAt(chip, i).empty(); ++i) {
    if (SameChipName(AliasAt(chip, i), name)) return true;
  }
  return false;
}

// Case-insensitive look-up by name or alias ("93c66" and "93C66C" find
// 93C66, "95080" finds 25080, "at24c256" 24C256); the row found carries its
// own name.
constexpr std::optional<ChipInfo> FindChip(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const ChipInfo& chip : kCatalogue) {
    if (SameChipName(chip.name, name) || IsAliasOf(chip, name)) return chip;
  }
  return std::nullopt;
}

// "25010/95010, ..., 93C46/93C46C, 93C46A, ..., 24C01/24LC01/...": for messages that list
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
  if (chip.i2cAddressBytes != 0 || chip.i2cBlockBits != 0) return false;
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
      chip.statusHasWpen || chip.i2cAddressBytes != 0 || chip.i2cBlockBits != 0) {
    return false;
  }
  const int spare = chip.topAddressBitIgnored ? 1 : 0;
  for (int wordBits : {16, 8}) {
    const MicrowireGeometry geometry = GeometryFor(chip, wordBits);
    if ((1u << (geometry.addressBits - spare)) != geometry.words) return false;
  }
  return chip.addressBitsX8 == chip.addressBitsX16 + 1;
}

// A 24xx row: its address bytes and block bits reach exactly its memory
// (the 24C01 uses 7 bits of its one byte), its page divides it, and it
// carries no other family's fields.
constexpr bool I2c24RowIsConsistent(const ChipInfo& chip) {
  if (!PowerOfTwo(chip.sizeBytes) || !PowerOfTwo(chip.pageBytes)) return false;
  if (chip.pageBytes > chip.sizeBytes || chip.twcMaxMs == 0) return false;
  if (chip.spiAddressBytes != 0 || chip.addressBit8InInstruction || chip.statusHasWpen ||
      chip.addressBitsX16 != 0 || chip.addressBitsX8 != 0 || chip.teralMaxMs != 0) {
    return false;
  }
  if (chip.i2cBlockBits < 0 || chip.i2cBlockBits > 3) return false;
  if (chip.i2cAddressBytes == 1) {
    const uint32_t reach = 256u << chip.i2cBlockBits;
    return chip.sizeBytes == reach || (chip.i2cBlockBits == 0 && chip.sizeBytes == 128u);
  }
  if (chip.i2cAddressBytes == 2) {
    return chip.i2cBlockBits == 0 && chip.sizeBytes > 2048u && chip.sizeBytes <= 65536u;
  }
  return false;
}

// Every name and alias, each once: the names of all rows split at their
// '/' (empty where an alias list has an empty entry).
inline constexpr size_t kMostNamesPerRow = 4;
struct NameList {
  std::array<std::string_view, kCatalogue.size() * kMostNamesPerRow> names{};
  size_t count = 0;
  bool fits = true;  // no row has more names than kMostNamesPerRow
};
constexpr NameList AllNames() {
  NameList list;
  for (const ChipInfo& row : kCatalogue) {
    size_t ofRow = 0;
    auto add = [&](std::string_view name) {
      if (++ofRow > kMostNamesPerRow) {
        list.fits = false;
        return;
      }
      list.names[list.count++] = name;
    };
    add(row.name);
    std::string_view rest = row.alias;
    while (!rest.empty()) {
      const size_t slash = rest.find('/');
      add(rest.substr(0, slash));
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
      if (rest.empty()) add(rest);  // a trailing '/'
    }
  }
  return list;
}

// Every name and alias names one row only, and none is empty.
constexpr bool NamesAreUnique() {
  constexpr NameList list = AllNames();
  if (!list.fits) return false;
  for (size_t i = 0; i < list.count; ++i) {
    if (list.names[i].empty()) return false;
    for (size_t j = i + 1; j < list.count; ++j) {
      if (SameChipName(list.names[i], list.names[j])) return false;
    }
  }
  return true;
}

}  // namespace catalogue_rows

// A typo in the table fails the build instead of a chip.
constexpr bool CatalogueIsConsistent() {
  for (const ChipInfo& chip : kCatalogue) {
    bool consistent = false;
    switch (chip.family) {
      case ChipFamily::Spi25:
        consistent = catalogue_rows::Spi25RowIsConsistent(chip);
        break;
      case ChipFamily::Microwire93:
        consistent = catalogue_rows::Microwire93RowIsConsistent(chip);
        break;
      case ChipFamily::I2c24:
        consistent = catalogue_rows::I2c24RowIsConsistent(chip);
        break;
    }
    if (!consistent) return false;
  }
  return catalogue_rows::NamesAreUnique();
}
static_assert(CatalogueIsConsistent(), "a catalogue row disagrees with its own geometry");

}  // namespace lpt
