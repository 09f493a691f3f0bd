#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "chips/Catalogue.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

namespace {

int run_chips() {
  std::printf("%-6s %-13s %6s  %-19s %-21s %4s  %s\n", "chip", "family", "bytes", "organisation",
              "address bits", "page", "write cycle (max)");
  for (const ChipInfo& chip : kCatalogue) {
    const std::string name(chip.name);
    if (chip.family == ChipFamily::Spi25) {
      const std::string bits = chip.addressBit8InInstruction ? "9 (A8 in op)" : "8";
      std::printf("%-6s %-13s %6u  %-19s %-21s %4u  %u ms\n", name.c_str(), "25 SPI",
                  chip.sizeBytes, "bytes", bits.c_str(), chip.pageBytes, chip.twcMaxMs);
    } else {
      const MicrowireGeometry x16 = GeometryFor(chip, 16), x8 = GeometryFor(chip, 8);
      const std::string org =
          std::to_string(x16.words) + " x16 / " + std::to_string(x8.words) + " x8";
      const std::string bits = std::to_string(x16.addressBits) + " / " +
                               std::to_string(x8.addressBits) +
                               (chip.topAddressBitIgnored ? " (top unused)" : "");
      const std::string cycles = std::to_string(chip.twcMaxMs) + " ms, ERAL " +
                                 std::to_string(chip.teralMaxMs) + " ms, WRAL " +
                                 std::to_string(chip.twralMaxMs) + " ms";
      std::printf("%-6s %-13s %6u  %-19s %-21s %4s  %s\n", name.c_str(), "93 Microwire",
                  chip.sizeBytes, org.c_str(), bits.c_str(), "-", cycles.c_str());
    }
  }
  return kExitOk;
}

}  // namespace

void setup_chips(CLI::App& app) {
  CLI::App* command = app.add_subcommand("chips", "List the parts this program knows");
  command->footer("Example:\n  lpt-eeprom chips");
  RunOnParse(*command, [] { return run_chips(); });
}

}  // namespace lpt::cli
