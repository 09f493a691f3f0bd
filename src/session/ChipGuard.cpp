#include "session/ChipGuard.h"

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

// An empty-looking socket may hold a part of the other family.
std::string OtherFamilyHint(ChipFamily chosen, ProbeLines& lines) {
  if (chosen == ChipFamily::Spi25) {
    lines.RestFor(ChipFamily::Microwire93);
    const std::optional<int> high = ProbeMicrowireAddressBits(lines, true).addressBits;
    const std::optional<int> low = ProbeMicrowireAddressBits(lines, false).addressBits;
    lines.RestFor(ChipFamily::Spi25);
    const std::vector<ChipInfo> parts = MicrowirePartsTaking(high, low);
    if (parts.empty()) return "";
    return " (a 93-series part answers instead: " + PartNames(parts) + ")";
  }
  lines.RestFor(ChipFamily::Spi25);
  const bool spi = ProbeSpiStatus(lines).answers();
  lines.RestFor(ChipFamily::Microwire93);
  return spi ? " (a 25-series part answers instead)" : "";
}

std::string CheckSpi(const ChipPlan& plan, ProbeLines& lines) {
  const SpiStatusProbe status = ProbeSpiStatus(lines);
  if (!status.answers()) {
    if (status.allHigh()) return kNothingAnswers + OtherFamilyHint(ChipFamily::Spi25, lines);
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
  if (!probe.addressBits) return kNothingAnswers + OtherFamilyHint(ChipFamily::Microwire93, lines);
  // Another width: the other ORG level tells which parts take it.
  const MicrowireBitsProbe other = ProbeMicrowireAddressBits(lines, !orgHigh);
  lines.SetOrganisation(orgHigh);
  const std::vector<ChipInfo> parts =
      orgHigh ? MicrowirePartsTaking(probe.addressBits, other.addressBits)
              : MicrowirePartsTaking(other.addressBits, probe.addressBits);
  std::string text = "the chip in the socket takes " + std::to_string(*probe.addressBits) +
                     " address bits with ORG " + (orgHigh ? "high" : "low") + ", where " +
                     ChipLabel(plan) + " takes " + std::to_string(expected);
  if (!parts.empty()) text += ": it is a " + PartNames(parts);
  return text + "; choose the part in the socket (lpt-eeprom detect tells which)";
}

}  // namespace

bool NothingAnswers(const std::string& problem) {
  return problem == kNothingAnswers;
}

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
