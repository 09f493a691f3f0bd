/*
 * Prints the catalogue of known parts as two text tables and ends with kExitOk. The first table
 * takes the SPI and Microwire parts in one pass over kCatalogue, with a row format for each
 * family; PrintI2cRows then makes a second pass for the I2C parts. Columns line up only while the
 * widths in the header format and in the row formats agree, so change them together.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "chips/Catalogue.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

namespace {

// "1 (7 bits used)", "1 + P0 in the control byte", "2".
std::string I2cAddressText(const ChipInfo& chip) {
  // Two-byte parts return first, then those with no block bits, so the table below must be indexed
  // from 1 to 3. A one-byte part under 256 bytes, say 128, needs just 7 address bits. With
  // i2cBlockBits 2 the text is "1 + P1 P0 in control".
  if (chip.i2cAddressBytes == 2) return "2";
  if (chip.i2cBlockBits == 0) return chip.sizeBytes < 256 ? "1 (7 bits used)" : "1";
  static constexpr const char* kBlockBits[] = {"", "P0", "P1 P0", "P2 P1 P0"};
  return std::string("1 + ") + kBlockBits[chip.i2cBlockBits] + " in control";
}

// The two-wire parts in a table of their own: their numbers under other
// makers are too many for the column above.
void PrintI2cRows() {
  std::printf("\n%-6s %-13s %6s  %-23s %4s  %-17s %s\n", "chip", "family", "bytes", "address bytes",
              "page", "write cycle (max)", "also");
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != ChipFamily::I2c24) continue;
    std::string also;
    // Ends at the first empty alias, so AliasAt must give an empty text past the last one.
    for (size_t i = 0; !AliasAt(chip, i).empty(); ++i) {
      if (!also.empty()) also += ", ";
      also += AliasAt(chip, i);
    }
    // printf needs terminated strings that live through the call, hence the named copies.
    const std::string name(chip.name), cycle = std::to_string(chip.twcMaxMs) + " ms";
    std::printf("%-6s %-13s %6u  %-23s %4u  %-17s %s\n", name.c_str(), "24 I2C", chip.sizeBytes,
                I2cAddressText(chip).c_str(), chip.pageBytes, cycle.c_str(), also.c_str());
  }
}

// One line per part; "also" is the other number it is sold under.
int run_chips() {
  std::printf("%-6s %-6s %-13s %6s  %-19s %-21s %4s  %-12s %s\n", "chip", "also", "family", "bytes",
              "organisation", "address bits", "page", "status", "write cycle (max)");
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family == ChipFamily::I2c24) continue;
    const std::string name(chip.name), alias(chip.alias);
    if (chip.family == ChipFamily::Spi25) {
      const std::string bits = chip.spiAddressBytes == 2       ? "16"
                               : chip.addressBit8InInstruction ? "9 (A8 in op)"
                                                               : "8";
      const char* status = chip.statusHasWpen ? "WPEN BP1:BP0" : "BP1:BP0";
      std::printf("%-6s %-6s %-13s %6u  %-19s %-21s %4u  %-12s %u ms\n", name.c_str(),
                  alias.c_str(), "25 SPI", chip.sizeBytes, "bytes", bits.c_str(), chip.pageBytes,
                  status, chip.twcMaxMs);
      continue;
    }
    // Both word sizes are worked out, and the loop drops one that the part lacks. A part with 256
    // words of 16 bits and 512 of 8 shows "256 x16 / 512 x8", its address bits joined in the same
    // order.
    const MicrowireGeometry x16 = GeometryFor(chip, 16), x8 = GeometryFor(chip, 8);
    std::string org, bits;
    for (const MicrowireGeometry& g : {x16, x8}) {
      if (!HasWordBits(chip, g.wordBits)) continue;
      if (!org.empty()) {
        org += " / ";
        bits += " / ";
      }
      org += std::to_string(g.words) + " x" + std::to_string(g.wordBits);
      bits += std::to_string(g.addressBits);
    }
    if (chip.organisation != Organisation::OrgPin) org += " only";
    if (chip.topAddressBitIgnored) bits += " (top unused)";
    const std::string cycles = std::to_string(chip.twcMaxMs) + " ms, ERAL " +
                               std::to_string(chip.teralMaxMs) + " ms, WRAL " +
                               std::to_string(chip.twralMaxMs) + " ms";
    std::printf("%-6s %-6s %-13s %6u  %-19s %-21s %4s  %-12s %s\n", name.c_str(), alias.c_str(),
                "93 Microwire", chip.sizeBytes, org.c_str(), bits.c_str(), "-", "-",
                cycles.c_str());
  }
  PrintI2cRows();
  return kExitOk;
}

}  // namespace

void setup_chips(CLI::App& app) {
  CLI::App* command = app.add_subcommand("chips", "List the parts this program knows");
  command->footer("Example:\n  lpt-eeprom chips");
  RunOnParse(*command, [] { return run_chips(); });
}

}  // namespace lpt::cli
