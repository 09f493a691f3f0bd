#include "session/ChipProbes.h"

#include <algorithm>

#include "hardware/SpiInstructions.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr uint8_t kFloating = 0xFF;
// Bits 4..6 of an idle 25xx status register read 0 (bit 7 is WPEN on the
// larger parts, 0 on the smaller ones, so it may be either).
constexpr uint8_t kSpiStatusIdleZeros = 0x70;
// One address byte reaches 512 bytes: bit 8 rides in the instruction.
constexpr uint32_t kNarrowReach = 512;
// A 16-bit-address READ from here makes a one-address-byte part answer
// from address 1, where a two-address-byte part answers from 0x100.
constexpr uint32_t kWideCompareAddress = 0x100;
constexpr int32_t kNarrowFramedCompareStart = 2;
// More address bits than any 93xx takes: past them DO has stayed high.
constexpr int kMwMostAddressBits = 16;

}  // namespace

bool SpiStatusProbe::answers() const {
  const bool idle = (before & (kSpiStatusIdleZeros | kSpiStatusBusy | kSpiStatusWel)) == 0;
  return idle && enabled == (before | kSpiStatusWel) && disabled == before;
}

SpiStatusProbe ProbeSpiStatus(ProbeLines& lines) {
  SpiStatusProbe probe;
  probe.before = lines.SpiReadStatus();
  lines.SpiWriteEnable();
  probe.enabled = lines.SpiReadStatus();
  lines.SpiWriteDisable();
  probe.disabled = lines.SpiReadStatus();
  return probe;
}

SpiWidthProbe ProbeSpiAddressWidth(ProbeLines& lines, uint32_t narrowBytes, uint32_t compareBytes) {
  SpiWidthProbe probe;
  narrowBytes = std::clamp(narrowBytes, compareBytes + kNarrowFramedCompareStart, kNarrowReach);
  probe.narrowFromZero = lines.SpiRead(1, 0, narrowBytes);
  const std::vector<uint8_t>& narrow = probe.narrowFromZero;
  if (narrow[0] != kFloating) {
    probe.addressBytes = 1;
    probe.why = "a READ with one address byte got data (" + HexText(narrow[0], 2) + ") at once";
    return probe;
  }
  // A byte other than 0xFF, as a one-byte part would hold it: read on its
  // own, a one-byte part shows it again, a two-byte part 0xFF (its second
  // address byte). Above 0xFF the address bit 8 goes in the instruction,
  // which a two-byte part does not take as READ at all.
  const auto data = std::find_if(narrow.begin() + 1, narrow.end(),
                                 [](uint8_t byte) { return byte != kFloating; });
  if (data != narrow.end()) {
    const int32_t at = static_cast<int32_t>(data - narrow.begin());
    const uint8_t alone = lines.SpiRead(1, static_cast<uint32_t>(at), 1)[0];
    if (alone == *data) {
      probe.addressBytes = 1;
      probe.why = "a READ with one address byte from " + HexText(static_cast<uint32_t>(at), 3) +
                  " got its data (" + HexText(alone, 2) + ") at once";
    } else if (alone == kFloating) {
      probe.addressBytes = 2;
      probe.why = "a READ with one address byte from " + HexText(static_cast<uint32_t>(at), 3) +
                  " got nothing in its first byte (data-out floats during a second address byte)";
    } else {
      probe.why = "two reads of " + HexText(static_cast<uint32_t>(at), 3) + " disagree (" +
                  HexText(*data, 2) + ", then " + HexText(alone, 2) + ")";
    }
    return probe;
  }
  // The one-byte reads saw 0xFF only: a one-byte part would then answer a
  // 16-bit READ from 0x100 with 0xFF too.
  const std::vector<uint8_t> wide = lines.SpiRead(2, kWideCompareAddress, compareBytes);
  if (std::any_of(wide.begin(), wide.end(), [](uint8_t byte) { return byte != kFloating; })) {
    probe.addressBytes = 2;
    probe.why =
        "a READ with a 16-bit address from 0x100 found data where a part with one "
        "address byte shows 0xFF";
    return probe;
  }
  probe.why = "every byte read 0xFF, which parts with either address width show alike";
  return probe;
}

MicrowireBitsProbe ProbeMicrowireAddressBits(ProbeLines& lines, bool orgHigh) {
  return lines.MicrowireAddressBits(orgHigh, kMwMostAddressBits);
}

std::vector<ChipInfo> MicrowirePartsTaking(std::optional<int> bitsOrgHigh,
                                           std::optional<int> bitsOrgLow) {
  std::vector<ChipInfo> parts;
  if (!bitsOrgHigh || !bitsOrgLow) return parts;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != ChipFamily::Microwire93) continue;
    // The width each ORG level gives: the part's own where it has no ORG pin.
    const int high =
        chip.organisation == Organisation::X8Only ? chip.addressBitsX8 : chip.addressBitsX16;
    const int low =
        chip.organisation == Organisation::X16Only ? chip.addressBitsX16 : chip.addressBitsX8;
    if (high == *bitsOrgHigh && low == *bitsOrgLow) parts.push_back(chip);
  }
  return parts;
}

TiedOrgParts MicrowirePartsTied(std::optional<int> bitsOrgHigh, std::optional<int> bitsOrgLow) {
  TiedOrgParts tied;
  if (!bitsOrgHigh || !bitsOrgLow || *bitsOrgHigh != *bitsOrgLow) return tied;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != ChipFamily::Microwire93 || chip.organisation != Organisation::OrgPin) {
      continue;
    }
    // The x8 and x16 widths of all the parts differ, so a width names one level.
    if (chip.addressBitsX8 == *bitsOrgLow) {
      tied.parts.push_back(chip);
      tied.low = true;
    } else if (chip.addressBitsX16 == *bitsOrgHigh) {
      tied.parts.push_back(chip);
    }
  }
  return tied;
}

std::string MicrowirePartsText(std::optional<int> bitsOrgHigh, std::optional<int> bitsOrgLow) {
  const std::vector<ChipInfo> parts = MicrowirePartsTaking(bitsOrgHigh, bitsOrgLow);
  const TiedOrgParts tied = MicrowirePartsTied(bitsOrgHigh, bitsOrgLow);
  std::string text = PartNames(parts);
  if (!tied.parts.empty()) {
    text += ", or a " + PartNames(tied.parts) + " with ORG tied " + (tied.low ? "low" : "high");
  }
  return text;
}

std::vector<ChipInfo> SpiPartsTaking(int addressBytes) {
  std::vector<ChipInfo> parts;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family == ChipFamily::Spi25 && chip.spiAddressBytes == addressBytes) {
      parts.push_back(chip);
    }
  }
  return parts;
}

std::string PartNames(const std::vector<ChipInfo>& parts) {
  std::string names;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) names += i + 1 == parts.size() ? " or " : ", ";
    names += parts[i].name;
  }
  return names;
}

std::vector<uint32_t> SizesOf(const std::vector<ChipInfo>& parts) {
  std::vector<uint32_t> sizes;
  for (const ChipInfo& part : parts) sizes.push_back(part.sizeBytes);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::optional<uint8_t> UniformValue(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return std::nullopt;
  const uint8_t first = bytes.front();
  if (std::all_of(bytes.begin(), bytes.end(), [first](uint8_t byte) { return byte == first; })) {
    return first;
  }
  return std::nullopt;
}

}  // namespace lpt
