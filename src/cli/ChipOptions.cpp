/*
 * Adds groups of options to a CLI11 subcommand and ties them to fields of the caller's option
 * struct. Nothing is parsed here: CLI11 keeps references to the fields and writes them when the
 * command line is read, so the struct must outlive the parse at the same address. Options whose
 * field takes the value as it is bind straight to it; --timing and --i2c-speed go through a
 * lambda, since their words must become an enum and a bool. The checks attached to an option run
 * before its value is stored.
 */
#include "cli/ChipOptions.h"

#include <CLI/CLI.hpp>

#include "cli/ParseErrors.h"
#include "hardware/PortChoice.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt::cli {

namespace {

// A half period longer than this is no adapter's need: 1 ms already clocks
// a 512-byte read for about nine seconds.
constexpr uint32_t kLongestClockUs = 1000;

}  // namespace

std::string PortHelp() {
  return std::string(kPortValues) +
         "; default: $LPT_EEPROM_PORT, else auto. sim:CHIP,image=FILE keeps the simulated "
         "chip's memory in FILE, made erased at the chip's size when missing (every key: "
         "the README)";
}

void AddChipOptions(CLI::App& command, ChipOptions& options) {
  command.add_option("-c,--chip", options.chip, "The part in the socket (see: lpt-eeprom chips)")
      ->required()
      ->type_name("CHIP");
  command.add_option("--port", options.port, PortHelp())->type_name("PORT");
  command.add_option("--base", options.base,
                     "Base address of the parallel port (default 0x378), e.g. 0xD010");
  // options is passed as its SessionOptions base, so that commands with no chip option can
  // register the same --adapter.
  AddAdapterOption(command, options);
  command
      .add_option("--org", options.org,
                  "93xx organisation: 16 (ORG high, default) or 8 (ORG low); "
                  "the A (x8) and B (x16) parts have their own")
      ->check(Choices({"8", "16"}))
      ->type_name("8|16");
  command.add_option("--trace", options.trace,
                     "Write the simulated socket's line trace to FILE.vcd at the end");
  command.add_flag("--yes", options.yes, "Do not ask before changing a chip on a real port");
  command.add_flag("--force", options.force,
                   "Go on when the check before the command finds no chip, a stuck line or a "
                   "part with another address width (exit code 5 without it)");
  command.add_flag("-q,--quiet", options.quiet, "No progress bar and no summary");
  command.add_flag("--gang-skip-empty", options.gangSkipEmpty,
                   "A gang board (--adapter gang): leave empty sockets out and serve the others "
                   "(exit code 5 for an empty socket without it)");
  command.add_flag("-v,--verbose", options.verbose, "Also the port start-up report and timings");
  // Set while the options are registered, before any parsing: the --timing lambda runs only when
  // the option is given, so this is what stays without it.
  options.access.timing = TimingProfile::Fast;
  command
      .add_option_function<std::string>(
          "--timing",
          [&options](const std::string& value) {
            // The check below has let through just fast and reference, so whatever is not
            // reference is fast.
            options.access.timing =
                value == "reference" ? TimingProfile::Reference : TimingProfile::Fast;
          },
          "fast (default): datasheet minimums at the port's measured speed, page writes, "
          "busy polls, unchanged bytes skipped; reference: the window's timing")
      ->check(Choices({"fast", "reference"}))
      ->type_name("fast|reference");
  // A value outside 1 to 1000 is refused at parse time, so 0 does not reach clockUs from the
  // command line; without the option the field keeps the value it already has.
  command
      .add_option("--clock-us", options.access.clockUs,
                  "Slow the clock down: each half period at least N us (long cables, slow "
                  "adapters; --timing fast)")
      ->check(NumberFrom(1, kLongestClockUs))
      ->type_name("N");
  // The lambda captures a reference parameter by reference, which binds to the caller's struct and
  // not to this function's frame; it stays valid after the return as long as the struct does.
  command
      .add_option_function<std::string>(
          "--i2c-speed",
          [&options](const std::string& value) { options.access.i2cFast = value == "fast"; },
          "24xx bus timing: standard (default, 100 kHz, every part) or fast (400 kHz, for parts "
          "that take it; --timing fast)")
      ->check(Choices({"standard", "fast"}))
      ->type_name("standard|fast");
}

void AddAdapterOption(CLI::App& command, SessionOptions& options) {
  command.add_option("--adapter", options.adapter,
                     "The cable or socket: a built-in adapter (see: lpt-eeprom adapters) or a "
                     "profile file; default: $LPT_EEPROM_ADAPTER, else socket");
}

// Both values land in options.access, next to the timing that AddChipOptions puts there. The two
// functions touch different fields, so they can serve one ChipOptions in either order.
void AddWriteOptions(CLI::App& command, ChipOptions& options) {
  command
      .add_option("--page", options.access.pageBytes,
                  "25xx and 24xx: bytes per page write, for parts whose page is larger than the "
                  "catalogue's (see: lpt-eeprom chips); a power of two")
      ->check(Number())
      ->type_name("N");
  command.add_flag("--all", options.access.writeAll,
                   "Write every byte, also those the chip already holds (default: they are "
                   "read first and skipped)");
}

// With readsImage false, --pad and --truncate are not registered: CLI11 rejects them as unknown
// arguments by default, and options.pad and options.truncate keep their initial values.
void AddImageOptions(CLI::App& command, ImageOptions& options, bool readsImage) {
  command
      .add_option("--format", options.format,
                  "bin, ihex (Intel HEX) or srec (Motorola S-record); default: ihex for .hex "
                  ".ihx .ihex, srec for .s19 .s28 .s37 .srec .mot, else bin")
      ->check(Choices({"bin", "ihex", "srec"}))
      ->type_name("bin|ihex|srec");
  command
      .add_option("--word-order", options.wordOrder,
                  "16-bit 93xx images: le (low byte first, default) or be")
      ->check(Choices({"le", "be"}))
      ->type_name("le|be");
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
