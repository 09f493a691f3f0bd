#include "cli/ChipOptions.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "support/RunErrors.h"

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
  command.add_flag("-q,--quiet", options.quiet, "No progress bar and no summary");
  command.add_flag("-v,--verbose", options.verbose, "Also the port start-up report and timings");
}

void AddImageOptions(CLI::App& command, ImageOptions& options, bool readsImage) {
  command
      .add_option("--format", options.format,
                  "bin or ihex (Intel HEX); default: ihex for .hex .ihx .ihex, else bin")
      ->check(CLI::IsMember({"bin", "ihex"}));
  command
      .add_option("--word-order", options.wordOrder,
                  "16-bit 93xx images: le (low byte first, default) or be")
      ->check(CLI::IsMember({"le", "be"}));
  command.add_option("--offset", options.offset, "First chip byte (default 0)");
  command.add_option("--length", options.length, "Number of bytes (default: to the end)");
  if (readsImage) {
    command.add_flag("--pad", options.pad, "Fill an image shorter than the range with 0xFF");
    command.add_flag("--truncate", options.truncate, "Use only the start of a longer image");
  }
}

std::string HexText(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

uint32_t ParseCount(const std::string& text, const std::string& option) {
  auto fail = [&]() -> uint32_t {
    throw UsageError(option + " \"" + text + "\": expected a number such as 256 or 0x100");
  };
  size_t i = 0;
  uint32_t radix = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    i = 2;
  }
  if (i == text.size()) return fail();
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return fail();
    }
    value = value * radix + digit;
    if (value > 0xFFFFFFFFu) return fail();
  }
  return static_cast<uint32_t>(value);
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
    plan.wordBits = options.org.value_or(DefaultWordBits(*chip));
    if (!HasWordBits(*chip, plan.wordBits)) {
      throw UsageError("--org " + std::to_string(plan.wordBits) + ": the " +
                       std::string(chip->name) + " has no ORG pin; it is " +
                       std::string(OrganisationText(*chip)));
    }
  } else if (options.org) {
    throw UsageError("--org applies to 93-series chips; the " + std::string(chip->name) +
                     " has no organisation pin");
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
  plan.bigEndianWords = options.wordOrder == "be" && plan.wordBits == 16;
}

}  // namespace lpt::cli
