#include "cli/ChipOptions.h"

#include <CLI/CLI.hpp>

#include "hardware/PortChoice.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt::cli {

void AddChipOptions(CLI::App& command, ChipOptions& options) {
  command.add_option("-c,--chip", options.chip, "The part in the socket (see: lpt-eeprom chips)")
      ->required();
  command.add_option("--port", options.port,
                     std::string(kPortValues) + "; default: $LPT_EEPROM_PORT, else auto");
  command.add_option("--base", options.base,
                     "Base address of the parallel port (default 0x378), e.g. 0xD010");
  command
      .add_option("--org", options.org, "93xx organisation: 16 (ORG high, default) or 8 (ORG low)")
      ->check(CLI::IsMember({8, 16}));
  command.add_option("--trace", options.trace,
                     "Write the simulated socket's line trace to FILE.vcd at the end");
  command.add_flag("--yes", options.yes, "Do not ask before changing a chip on a real port");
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

namespace {

// --org and --word-order are refused alike on a 25xx: it has neither an
// organisation pin nor 16-bit words.
UsageError NotFor25Series(const std::string& option, const ChipPlan& plan) {
  return UsageError(option + " applies to 93-series chips; the " + std::string(plan.chip.name) +
                    " has no organisation pin and no 16-bit words");
}

}  // namespace

uint32_t ParseCount(const std::string& text, const std::string& option) {
  constexpr uint32_t kMax = 0xFFFFFFFF;
  const std::optional<uint64_t> value = ParseNumber(text, 0, kMax);
  if (!value) throw UsageError(option + " \"" + text + "\": " + NumberExpected(0, kMax, true));
  return static_cast<uint32_t>(*value);
}

std::string ChipLabel(const ChipPlan& plan) {
  std::string label = "the " + std::string(plan.chip.name);
  if (plan.microwire()) label += plan.wordBits == 16 ? " (x16)" : " (x8)";
  return label;
}

ChipPlan PlanChip(const ChipOptions& options) {
  const std::optional<ChipInfo> chip = FindChip(options.chip);
  if (!chip) {
    throw UsageError("unknown chip \"" + options.chip + "\"; known chips: " + KnownChipNames());
  }
  ChipPlan plan{*chip};
  if (plan.microwire()) {
    plan.wordBits = options.org.value_or(16);
  } else if (options.org) {
    throw NotFor25Series("--org", plan);
  }
  plan.length = chip->sizeBytes;
  return plan;
}

void PlanRange(ChipPlan& plan, const ImageOptions& options) {
  const uint32_t size = plan.chip.sizeBytes;
  const std::string chipBytes =
      "the " + std::string(plan.chip.name) + "'s " + std::to_string(size) + " bytes";
  if (options.offset) plan.offset = ParseCount(*options.offset, "--offset");
  if (plan.offset >= size) {
    throw UsageError("--offset " + *options.offset + " is outside " + chipBytes);
  }
  plan.length = size - plan.offset;
  if (options.length) {
    plan.length = ParseCount(*options.length, "--length");
    if (plan.length == 0) throw UsageError("--length 0: nothing to do");
    if (plan.length > size - plan.offset) {
      throw UsageError("--offset " + options.offset.value_or("0") + " with --length " +
                       *options.length + " ends past " + chipBytes);
    }
  }
  if (plan.wordBits == 16 && (plan.offset % 2 != 0 || plan.length % 2 != 0)) {
    throw UsageError("--offset and --length must be even: " + ChipLabel(plan) +
                     " holds 16-bit words");
  }
  if (options.wordOrder && !plan.microwire()) throw NotFor25Series("--word-order", plan);
  plan.bigEndianWords = options.wordOrder == "be" && plan.wordBits == 16;
}

}  // namespace lpt::cli
