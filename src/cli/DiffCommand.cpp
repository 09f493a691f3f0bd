/*
 * Compares two dumps address by address and lists the units, bytes or 16-bit words, in which they
 * differ. LoadDump brings each file to one form, a byte array with a flag per address that tells
 * whether the file holds it; the comparison works on that form alone, so binary, HEX and S-record
 * files can be mixed. run_diff settles the part first, because it sets the size the files are held
 * to and the unit, then walks both dumps once and counts every difference, printed or not.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/ChipOptions.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/ImageFiles.h"
#include "cli/ParseErrors.h"
#include "cli/StandardStreams.h"
#include "formats/ImageFile.h"
#include "program/ExitCodes.h"
#include "support/BinaryFile.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

// Without -c a HEX or S-record dump may reach this far: as far as a 16-bit
// address goes, far past the largest part.
constexpr uint32_t kTextDumpBytes = 0x10000;

struct DiffOptions {
  std::string first;
  std::string second;
  ChipOptions chip;  // only the part and its organisation
  ImageOptions image;
  std::optional<size_t> max;
};

// A dump as its file gives it: the bytes, and which of them it holds.
struct Dump {
  std::string name;
  std::vector<uint8_t> bytes;
  std::vector<bool> held;
};

// plan is null without -c. With it a binary file must have exactly the chip's size, and a text
// file is parsed within that size; without it a binary file may have any length and text may reach
// 64 KiB. The format is found per file, so A and B may differ in it.
Dump LoadDump(const std::string& path, const ImageOptions& image, const ChipPlan* plan) {
  std::vector<uint8_t> file = ReadWholeInput(path);
  const std::string name = InputName(path);
  const ImageFormat format = FormatFor(image, path);
  if (format == ImageFormat::Binary) {
    if (plan && file.size() != plan->chip.sizeBytes) {
      throw UsageError(name + " is " + std::to_string(file.size()) + " bytes, the " +
                       std::string(plan->chip.name) + " holds " +
                       std::to_string(plan->chip.sizeBytes));
    }
    // Read before the move: the braces below are evaluated left to right, so file is already moved
    // from when the flags are built.
    const size_t size = file.size();
    return {name, std::move(file), std::vector<bool>(size, true)};
  }
  const uint32_t size = plan ? plan->chip.sizeBytes : kTextDumpBytes;
  const std::string limit = plan ? "the " + std::string(plan->chip.name) + "'s " +
                                       std::to_string(size) + " bytes (0x0.." + HexText(size - 1) +
                                       ")"
                                 : "the first 64 KiB that diff compares without -c";
  HexImage parsed =
      ParseImageText(format, std::string(file.begin(), file.end()), name, 0, size, limit);
  WarnAbout(parsed.note);
  Dump dump{name, std::move(parsed.bytes), std::move(parsed.taken)};
  if (!plan) {
    // Up to the last byte the file holds, as a binary dump would end there.
    size_t end = dump.held.size();
    while (end > 0 && !dump.held[end - 1]) --end;
    // Gaps before the last held byte stay: a file with addresses 0 to 9 and 20 to 29 becomes 30
    // bytes, with 10 to 19 not held.
    dump.bytes.resize(end);
    dump.held.resize(end);
  }
  return dump;
}

// An address past the end counts as not held, so dumps of unequal length can be compared; the size
// test must come first, or held would be read out of bounds.
bool Holds(const Dump& dump, size_t at) {
  return at < dump.bytes.size() && dump.held[at];
}

// One unit (a byte, or a 16-bit word of bytes at and at + 1) as hex digits,
// "--" for each byte the dump does not hold; a word is shown high byte first.
std::string UnitText(const Dump& dump, size_t at, size_t unitBytes, bool bigEndianWords) {
  // With 0x34 at the lower address and 0x12 after it, the word reads "1234" in little-endian order
  // and "3412" in big-endian order.
  std::string text;
  for (size_t k = 0; k < unitBytes; ++k) {
    // Text runs from the most significant byte: in the file that is the last
    // byte of a little-endian word and the first of a big-endian one.
    const size_t i = at + (unitBytes == 1 || bigEndianWords ? k : unitBytes - 1 - k);
    if (!Holds(dump, i)) {
      text += "--";
    } else {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%02X", dump.bytes[i]);
      text += digits;
    }
  }
  return text;
}

// A byte that neither dump holds is equal; one that a single dump holds is a difference, even
// where its value is 0xFF.
bool UnitsDiffer(const Dump& a, const Dump& b, size_t at, size_t unitBytes) {
  for (size_t i = at; i < at + unitBytes; ++i) {
    if (Holds(a, i) != Holds(b, i)) return true;
    if (Holds(a, i) && a.bytes[i] != b.bytes[i]) return true;
  }
  return false;
}

// Digits of the highest address, count - 1, and at least three: 4096 units end at FFF and need
// three, 4097 end at 1000 and need four.
int HexDigitsFor(size_t count) {
  int digits = 1;
  for (size_t top = count > 0 ? count - 1 : 0; top >= 16; top /= 16) ++digits;
  return digits < 3 ? 3 : digits;
}

int run_diff(const DiffOptions& options) {
  std::optional<ChipPlan> plan;
  if (!options.chip.chip.empty()) {
    plan = PlanChip(options.chip);
  } else if (options.chip.org) {
    throw UsageError("--org needs -c CHIP: the organisation of which 93-series part?");
  }
  const bool words = plan && plan->wordBits == 16;
  // A 93-series part in x8 passes this test too, but its units are bytes, so the order changes
  // nothing.
  if (options.image.wordOrder && !(plan && plan->microwire())) {
    throw UsageError("--word-order applies to 93-series chips: give -c with one, such as -c 93C66");
  }
  const bool bigEndianWords = words && options.image.wordOrder == "be";
  const Dump a = LoadDump(options.first, options.image, plan ? &*plan : nullptr);
  const Dump b = LoadDump(options.second, options.image, plan ? &*plan : nullptr);

  const size_t unitBytes = words ? 2 : 1;
  const size_t bytes = std::max(a.bytes.size(), b.bytes.size());
  const size_t units = (bytes + unitBytes - 1) / unitBytes;
  const char* unitName = words ? "words" : "bytes";
  const int digits = HexDigitsFor(units);
  const size_t shownMax = options.max.value_or(units);
  size_t differing = 0;
  for (size_t unit = 0; unit < units; ++unit) {
    const size_t at = unit * unitBytes;
    if (!UnitsDiffer(a, b, at, unitBytes)) continue;
    // Counts the unit whether or not it is printed: with --max 2 the counts 0 and 1 pass and the
    // third difference is only counted; --max 0 lists none.
    if (differing++ < shownMax) {
      std::printf("%s%s  %s  %s\n", words ? "word " : "",
                  HexText(static_cast<uint32_t>(unit), digits).c_str(),
                  UnitText(a, at, unitBytes, bigEndianWords).c_str(),
                  UnitText(b, at, unitBytes, bigEndianWords).c_str());
    }
  }
  if (differing > shownMax) {
    std::printf("... %zu more differing %s not shown (--max %zu)\n", differing - shownMax, unitName,
                shownMax);
  }
  // Without -c, unequal lengths always mean a difference as well: the longer dump holds its last
  // byte and the shorter one does not.
  if (a.bytes.size() != b.bytes.size()) {
    std::printf("%s is %zu bytes, %s %zu\n", a.name.c_str(), a.bytes.size(), b.name.c_str(),
                b.bytes.size());
  }
  if (differing == 0) {
    std::printf("%s and %s are the same (%zu %s)\n", a.name.c_str(), b.name.c_str(), units,
                unitName);
    return kExitOk;
  }
  std::printf("%s and %s differ at %zu of %zu %s\n", a.name.c_str(), b.name.c_str(), differing,
              units, unitName);
  return kExitVerifyMismatch;
}

}  // namespace

void setup_diff(CLI::App& app) {
  // Shared with the lambda below, which keeps the struct alive: CLI11 writes into its fields when
  // it parses, after this function has returned.
  auto options = std::make_shared<DiffOptions>();
  CLI::App* command =
      app.add_subcommand("diff", "Compare two dumps: every differing address with both values");
  command->add_option("A", options->first, "The first dump (- for standard input)")->required();
  command->add_option("B", options->second, "The second dump (- for standard input)")->required();
  command->add_option("-c,--chip", options->chip.chip,
                      "The part the dumps are of: both must fit it; a 93xx in x16 (the default) "
                      "is compared in 16-bit words");
  command->add_option("--org", options->chip.org, "93xx organisation: 16 (default) or 8")
      ->check(Choices({"8", "16"}))
      ->type_name("8|16");
  command
      ->add_option("--format", options->image.format,
                   "bin, ihex or srec, for both files; default: by each file's extension")
      ->check(Choices({"bin", "ihex", "srec"}))
      ->type_name("bin|ihex|srec");
  command
      ->add_option("--word-order", options->image.wordOrder,
                   "16-bit words: le (low byte first, default) or be")
      ->check(Choices({"le", "be"}))
      ->type_name("le|be");
  command
      ->add_option("--max", options->max,
                   "List at most N differing addresses, then only how many more")
      ->check(Number())
      ->type_name("N");
  command->footer(
      "Examples:\n"
      "  lpt-eeprom diff before.bin after.bin\n"
      "  lpt-eeprom diff -c 93C66 chip.bin chip.hex --max 20\n"
      "Addresses are byte addresses, or word addresses for 16-bit words. A HEX or\n"
      "S-record dump holds only the addresses it sets: '--' marks a byte a dump does\n"
      "not hold. Exit code 0 when the dumps are the same, 1 when they differ.");
  RunOnParse(*command, [options] { return run_diff(*options); });
}

}  // namespace lpt::cli
