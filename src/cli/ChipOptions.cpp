#include "cli/ChipOptions.h"

#include <CLI/CLI.hpp>

namespace lpt::cli {

void AddChipOptions(CLI::App& command, ChipOptions& options) {
  command.add_option("-c,--chip", options.chip, "The part in the socket (see: lpt-eeprom chips)")
      ->required();
  command.add_option("--port", options.port,
                     "auto | direct | ppdev[:DEVICE] | sim[:CHIP,KEY=VALUE...]; "
                     "default: $LPT_EEPROM_PORT, else auto");
  command.add_option("--base", options.base,
                     "Base address of the parallel port (default 0x378), e.g. 0xD010");
  command
      .add_option("--org", options.org,
                  "93xx organisation: 16 (ORG high, default) or 8 (ORG low); "
                  "the A (x8) and B (x16) parts have their own")
      ->check(CLI::IsMember({8, 16}));
  command.add_option("--trace", options.trace,
                     "Write the simulated socket's line trace to FILE.vcd at the end");
  command.add_flag("--yes", options.yes, "Do not ask before changing a chip on a real port");
  command.add_flag("--force", options.force,
                   "Go on when the check before the command finds no chip, a stuck line or a "
                   "part with another address width (exit code 5 without it)");
  command.add_flag("-q,--quiet", options.quiet, "No progress bar and no summary");
  command.add_flag("-v,--verbose", options.verbose, "Also the port start-up report and timings");
}

void AddImageOptions(CLI::App& command, ImageOptions& options, bool readsImage) {
  command
      .add_option("--format", options.format,
                  "bin, ihex (Intel HEX) or srec (Motorola S-record); default: ihex for .hex "
                  ".ihx .ihex, srec for .s19 .s28 .s37 .srec .mot, else bin")
      ->check(CLI::IsMember({"bin", "ihex", "srec"}));
  command
      .add_option("--word-order", options.wordOrder,
                  "16-bit 93xx images: le (low byte first, default) or be")
      ->check(CLI::IsMember({"le", "be"}));
  command.add_option("--offset", options.offset, "First chip byte (default 0)");
  command.add_option("--length", options.length, "Number of bytes (default: to the end)");
  if (readsImage) {
    command.add_flag("--pad", options.pad,
                     "Fill what the image leaves out with 0xFF: the end of a short binary image, "
                     "the gaps of a HEX or S-record image (else left as they are on the chip)");
    command.add_flag("--truncate", options.truncate, "Use only the start of a longer image");
  }
}

}  // namespace lpt::cli
