#pragma once
// The options every chip command shares, and what they resolve to: the part,
// its organisation and the byte range a command covers.
#include <cstdint>
#include <optional>
#include <string>

#include "chips/Catalogue.h"

namespace CLI {
class App;
}

namespace lpt::cli {

struct ChipOptions {
  std::string chip;
  std::optional<std::string> port;  // wins over LPT_EEPROM_PORT
  std::optional<std::string> base;
  std::optional<int> org;  // 93xx: 8 or 16
  std::string trace;       // VCD of the simulated socket, written at the end
  bool yes = false;
  bool quiet = false;
  bool verbose = false;
};

// Options of the commands that move an image between a file and the chip.
struct ImageOptions {
  std::optional<std::string> format;  // bin | ihex; default from the extension
  std::string wordOrder = "le";       // 16-bit 93xx images: le (low byte first) | be
  std::optional<std::string> offset;  // bytes, decimal or 0x hex
  std::optional<std::string> length;
  bool pad = false;
  bool truncate = false;
};

// -c, --port, --base, --org, --trace, --yes, -q, -v.
void AddChipOptions(CLI::App& command, ChipOptions& options);
// --format, --word-order, --offset, --length; --pad and --truncate when
// the command reads an image file.
void AddImageOptions(CLI::App& command, ImageOptions& options, bool readsImage);

// What a command works on.
struct ChipPlan {
  ChipInfo chip;
  int wordBits = 8;  // 16 for a 93xx in x16, else 8
  uint32_t offset = 0;
  uint32_t length = 0;  // bytes
  bool bigEndianWords = false;

  bool microwire() const { return chip.family == ChipFamily::Microwire93; }
  uint32_t bytesPerWord() const { return static_cast<uint32_t>(wordBits / 8); }
};

// The part and its organisation (a fixed-organisation 93xx part its own),
// the whole chip as range. Throws UsageError for an unknown part (listing
// the known ones), --org on a 25xx, or an --org the part cannot take.
ChipPlan PlanChip(const ChipOptions& options);
// Narrows the range to --offset/--length and takes the word order. Throws
// UsageError for a range past the end or splitting a 16-bit word.
void PlanRange(ChipPlan& plan, const ImageOptions& options);

// "0x1A0", "416": a number given on the command line; throws UsageError
// naming the option.
uint32_t ParseCount(const std::string& text, const std::string& option);

// "0x1A0": addresses in messages.
std::string HexText(uint32_t value, int digits = 0);

// "the 93C66 (x16)", "the 25040".
std::string ChipLabel(const ChipPlan& plan);

}  // namespace lpt::cli
