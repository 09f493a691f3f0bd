#pragma once
// How a file holds 16-bit words, and the check values of a range as a file
// holds it. In memory a range is in chip order, each 16-bit 93xx word low
// byte first; a file made with --word-order be (the plan's bigEndianWords)
// holds each word high byte first.
#include <cstdint>
#include <string>
#include <vector>

#include "session/ChipPlan.h"

namespace lpt {

// Swaps the two bytes of every 16-bit word, in place.
void SwapWordBytes(std::vector<uint8_t>& bytes);

// The bytes as the plan's file holds them: chip order, or each word swapped.
std::vector<uint8_t> FileOrder(const ChipPlan& plan, std::vector<uint8_t> bytes);

// "CRC-32 0x1C291CA3"; verbose adds ", SHA-256 " and its 64 hex digits.
// bytes are in chip order; the values are those of the file's bytes, so
// that they match what crc32 or sha256sum say of a binary file of the range.
std::string ChecksumText(const ChipPlan& plan, const std::vector<uint8_t>& bytes,
                         bool verbose = false);

}  // namespace lpt
