#include "session/ChipGuard.h"

#include <algorithm>
#include <iterator>

#include "session/ChipProbes.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

// The one-byte READ from 0 and the 16-bit READ from 0x100 that the width
// check compares: a few bytes each, a few milliseconds in all.
constexpr uint32_t kGuardNarrowBytes = 6;
constexpr uint32_t kGuardCompareBytes = 4;

constexpr const char* kNothingAnswers =
    "no chip answers: the data-out line reads high; check the chip's seating and the socket's "
    "supply";
constexpr const char* kHeldLow =
    "data-out stuck low: the line reads low whatever the chip is asked; check it for a short to "
    "ground and that the chip sits the right way round";

std::string AddressBytesText(int bytes) {
  return bytes == 2 ? "two address bytes (16 bits)" : "one address byte";
}

// An empty-looking socket may hold a part of the other family: then that
// is what the check says, in place of the empty socket.
std::string OtherFamilyAnswers(ChipFamily chosen, ProbeLines& lines) {
  std::string other;
  if (chosen == ChipFamily::Spi25) {
    lines.RestFor(ChipFamily::Microwire93);
    const std::optional<int> high = ProbeMicrowireAddressBits(lines, true).addressBits;
    const std::optional<int> low = ProbeMicrowireAddressBits(lines, false).addressBits;
    lines.RestFor(ChipFamily::Spi25);
    if (MicrowirePartsTaking(high, low).empty() && MicrowirePartsTied(high, low).parts.empty()) {
      return "";
    }
    other = "no 25-series chip answers, but a 93-series chip does (" +
            MicrowirePartsText(high, low) + ")";
  } else {
    lines.RestFor(ChipFamily::Spi25);
    const bool spi = ProbeSpiStatus(lines).answers();
    lines.RestFor(ChipFamily::Microwire93);
    if (!spi) return "";
    other = "no 93-series chip answers, but a 25-series chip does";
  }
  return other + ": choose the part in the socket (lpt-eeprom detect tells which)";
}

std::string NothingAnswers(ChipFamily chosen, ProbeLines& lines) {
  const std::string other = OtherFamilyAnswers(chosen, lines);
  return other.empty() ? kNothingAnswers : other;
}

// The parts of the chosen size among these, else all of them.
std::vector<ChipInfo> OfSizeOrAll(const std::vector<ChipInfo>& parts, uint32_t sizeBytes) {
  std::vector<ChipInfo> same;
  std::copy_if(parts.begin(), parts.end(), std::back_inserter(same),
               [sizeBytes](const ChipInfo& part) { return part.sizeBytes == sizeBytes; });
  return same.empty() ? parts : same;
}

// A chip whose ORG pin is tied answers as the A or B part does: that part
// works, and so does the C part in the tied organisation.
std::string TiedOrgChoice(const ChipPlan& plan, std::optional<int> high, std::optional<int> low) {
  const std::vector<ChipInfo> fixed =
      OfSizeOrAll(MicrowirePartsTaking(high, low), plan.chip.sizeBytes);
  const TiedOrgParts tied = MicrowirePartsTied(high, low);
  const std::vector<ChipInfo> withPin = OfSizeOrAll(tied.parts, plan.chip.sizeBytes);
  const std::string org = tied.low ? "--org 8" : "--org 16";
  const bool chosenHasPin = std::any_of(withPin.begin(), withPin.end(), [&](const ChipInfo& part) {
    return part.name == plan.chip.name;
  });
  if (chosenHasPin) return org + " or -c " + PartNames(fixed);
  if (fixed.size() == 1 && withPin.size() == 1) {
    return "-c " + PartNames(fixed) + " or -c " + PartNames(withPin) + " " + org;
  }
  return "-c " + PartNames(fixed) + ", or -c " + PartNames(withPin) + " with " + org;
}

std::string CheckSpi(const ChipPlan& plan, ProbeLines& lines) {
  const SpiStatusProbe status = ProbeSpiStatus(lines);
  if (!status.answers()) {
    if (status.allHigh()) return NothingAnswers(ChipFamily::Spi25, lines);
    if (status.allLow()) return kHeldLow;
    return "no 25-series chip answers as one: its status register read " +
           HexText(status.before, 2) + ", " + HexText(status.enabled, 2) +
           " after write enable and " + HexText(status.disabled, 2) +
           " after write disable, where a chip shows its write-enable latch (0x02) set and "
           "cleared; check the chip's seating, the socket's supply and that it is a 25-series "
           "part";
  }
  const SpiWidthProbe width = ProbeSpiAddressWidth(lines, kGuardNarrowBytes, kGuardCompareBytes);
  if (!width.addressBytes || *width.addressBytes == plan.chip.spiAddressBytes) return "";
  return "the chip in the socket takes " + AddressBytesText(*width.addressBytes) + ", where " +
         ChipLabel(plan) + " takes " + AddressBytesText(plan.chip.spiAddressBytes) + ": " +
         width.why + "; it is a " + PartNames(SpiPartsTaking(*width.addressBytes)) +
         "; choose the part in the socket (lpt-eeprom detect tells which)";
}

std::string CheckMicrowire(const ChipPlan& plan, ProbeLines& lines) {
  const bool orgHigh = plan.wordBits == 16;
  const int expected = GeometryFor(plan.chip, plan.wordBits).addressBits;
  const MicrowireBitsProbe probe = ProbeMicrowireAddressBits(lines, orgHigh);
  if (probe.addressBits == expected) return "";
  if (probe.lowFromStart) return kHeldLow;
  if (!probe.addressBits) return NothingAnswers(ChipFamily::Microwire93, lines);
  // Another width: the other ORG level tells which parts take it.
  const MicrowireBitsProbe other = ProbeMicrowireAddressBits(lines, !orgHigh);
  lines.SetOrganisation(orgHigh);
  const std::optional<int> high = orgHigh ? probe.addressBits : other.addressBits;
  const std::optional<int> low = orgHigh ? other.addressBits : probe.addressBits;
  std::string text = "the chip in the socket takes " + std::to_string(*probe.addressBits) +
                     " address bits with ORG " + (orgHigh ? "high" : "low") + ", where " +
                     ChipLabel(plan) + " takes " + std::to_string(expected);
  const std::string parts = MicrowirePartsText(high, low);
  if (!parts.empty()) text += ": it is a " + parts;
  if (!MicrowirePartsTied(high, low).parts.empty()) {
    return text + "; choose " + TiedOrgChoice(plan, high, low);
  }
  return text + "; choose the part in the socket (lpt-eeprom detect tells which)";
}

}  // namespace

std::string CheckChipAnswers(const ChipPlan& plan, ProbeLines& lines) {
  return plan.microwire() ? CheckMicrowire(plan, lines) : CheckSpi(plan, lines);
}

std::string UniformReadWarning(const ChipPlan& plan, const std::vector<uint8_t>& bytes) {
  const std::optional<uint8_t> value = UniformValue(bytes);
  if (value == 0xFF) {
    return "every byte of " + ChipLabel(plan) +
           " read 0xFF: the chip may be erased, or absent (check the chip's seating and the "
           "socket's supply)";
  }
  if (value == 0x00) {
    return "every byte of " + ChipLabel(plan) +
           " read 0x00: the chip may hold zeros, or its data-out line is held low";
  }
  return "";
}

}  // namespace lpt
