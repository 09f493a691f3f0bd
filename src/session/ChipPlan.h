#pragma once
// What a chip session works on: the part, its organisation and the byte range
// an operation covers, resolved from what a front end was asked for.
#include <cstdint>
#include <optional>
#include <string>

#include "chips/Catalogue.h"
#include "support/TextParse.h"  // HexText for addresses in messages

namespace lpt {

// The part asked for, by catalogue name, and for a 93xx its organisation.
struct PartChoice {
  std::string chip;
  std::optional<int> org;  // 93xx: 8 or 16
};

// A range asked for as typed: numbers decimal or 0x hex, and for 16-bit
// 93xx words the byte order of the image.
struct RangeChoice {
  std::optional<std::string> offset;  // bytes, decimal or 0x hex
  std::optional<std::string> length;
  std::optional<std::string> wordOrder;  // 16-bit 93xx images: le (low byte first, default) | be
};

struct ChipPlan {
  ChipInfo chip;
  int wordBits = 8;  // 16 for a 93xx in x16, else 8
  uint32_t offset = 0;
  uint32_t length = 0;  // bytes
  bool bigEndianWords = false;

  bool microwire() const { return chip.family == ChipFamily::Microwire93; }
  bool i2c() const { return chip.family == ChipFamily::I2c24; }
  uint32_t bytesPerWord() const { return static_cast<uint32_t>(wordBits / 8); }
};

// The part and its organisation, the whole chip as range. Throws UsageError
// for an unknown part (listing the known ones) or --org on a 25xx.
ChipPlan PlanChip(const PartChoice& part);
// Narrows the range to --offset/--length and takes the word order. Throws
// UsageError for a range past the end or splitting a 16-bit word, or for
// --word-order on a 25xx.
void PlanRange(ChipPlan& plan, const RangeChoice& range);

// "0x1A0", "416": a number given on the command line; throws UsageError
// naming the option.
uint32_t ParseCount(const std::string& text, const std::string& option);

// "the 93C66 (x16)", "the 25040".
std::string ChipLabel(const ChipPlan& plan);

}  // namespace lpt
