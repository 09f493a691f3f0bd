#include "session/ChipGuard.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "hardware/FastLines.h"
#include "hardware/PortBackend.h"
#include "session/ChipAccess.h"
#include "session/ChipProbes.h"
#include "session/MarkerProbe.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

// The one-byte READ from 0 and the 16-bit READ from 0x100 that the width
// check compares: a few bytes each, a few milliseconds in all.
constexpr uint32_t kGuardNarrowBytes = 6;
constexpr uint32_t kGuardCompareBytes = 4;
// The bytes compared at 0 and at the chosen part's half before a command
// that changes the chip.
constexpr uint32_t kGuardWrapCompareBytes = 16;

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

// The parts of the chosen part's family and organisation that take its
// address width and are smaller: a chip of one of them answers every frame
// as the chosen part would, its memory wrapping at its own size.
std::vector<ChipInfo> SmallerAlike(const ChipPlan& plan) {
  std::vector<ChipInfo> parts;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != plan.chip.family || chip.organisation != plan.chip.organisation ||
        chip.sizeBytes >= plan.chip.sizeBytes) {
      continue;
    }
    const bool sameWidth = plan.microwire()
                               ? HasWordBits(chip, plan.wordBits) &&
                                     GeometryFor(chip, plan.wordBits).addressBits ==
                                         GeometryFor(plan.chip, plan.wordBits).addressBits
                               : chip.spiAddressBytes == plan.chip.spiAddressBytes;
    if (sameWidth) parts.push_back(chip);
  }
  return parts;
}

std::vector<ChipInfo> OfSize(const std::vector<ChipInfo>& parts, uint32_t sizeBytes) {
  std::vector<ChipInfo> same;
  std::copy_if(parts.begin(), parts.end(), std::back_inserter(same),
               [sizeBytes](const ChipInfo& part) { return part.sizeBytes == sizeBytes; });
  return same;
}

bool RepeatsEvery(const std::vector<uint8_t>& bytes, uint32_t period) {
  for (size_t at = period; at < bytes.size(); ++at) {
    if (bytes[at] != bytes[at - period]) return false;
  }
  return true;
}

// The plan's memory as the command that follows frames it: bytes from a
// byte address, and one cell (byte or 93xx word) at a time for a marker.
std::vector<uint8_t> ReadPlanBytes(const ChipPlan& plan, ProbeLines& lines, uint32_t at,
                                   uint32_t count) {
  if (!plan.microwire()) return lines.SpiRead(plan.chip.spiAddressBytes, at, count);
  const uint32_t step = plan.bytesPerWord();
  return lines.MicrowireRead(GeometryFor(plan.chip, plan.wordBits), at / step, count / step);
}

MarkerCells PlanCells(const ChipPlan& plan, ProbeLines& lines) {
  const uint32_t step = plan.bytesPerWord();
  const MicrowireGeometry geometry = GeometryFor(plan.chip, plan.microwire() ? plan.wordBits : 16);
  MarkerCells cells;
  cells.mask = step == 2 ? 0xFFFF : 0xFF;
  cells.unit = !plan.microwire() ? "" : step == 2 ? "word " : "byte ";
  cells.read = [&plan, &lines, step](uint32_t cell) {
    const std::vector<uint8_t> bytes = ReadPlanBytes(plan, lines, cell * step, step);
    return step == 2 ? uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) : uint32_t{bytes[0]};
  };
  cells.write = [&plan, &lines, geometry](uint32_t cell, uint32_t value) {
    if (!plan.microwire()) {
      return lines.SpiWrite(plan.chip.spiAddressBytes, cell, static_cast<uint8_t>(value));
    }
    return lines.MicrowireWrite(geometry, plan.chip.twcMaxMs, cell, value);
  };
  return cells;
}

// Writes are let through for the marker, and shut again after it where the
// chip can take another instruction.
void AllowWrites(const ChipPlan& plan, ProbeLines& lines, bool allowed) {
  if (plan.microwire()) {
    lines.MicrowireEraseWriteEnable(allowed);
  } else {
    if (!allowed) lines.SpiWriteDisable();
    lines.ReleaseWriteProtect(allowed);
  }
}

}  // namespace

bool NothingAnswers(const std::string& problem) {
  return problem == kNothingAnswers;
}

std::string CheckChipSize(const ChipPlan& plan, ProbeLines& lines) {
  const std::vector<ChipInfo> smaller = SmallerAlike(plan);
  if (smaller.empty()) return "";
  const uint32_t half = plan.chip.sizeBytes / 2;
  const uint32_t step = plan.bytesPerWord();
  // Content at the half that differs from that at 0 shows the memory goes
  // on past it, without a write.
  if (ReadPlanBytes(plan, lines, 0, kGuardWrapCompareBytes) !=
      ReadPlanBytes(plan, lines, half, kGuardWrapCompareBytes)) {
    return "";
  }
  const MarkerCells cells = PlanCells(plan, lines);
  // Where the marker at the half lands on 0, it shows at every smaller
  // size the memory wraps at too: the smallest is the chip's size. A cell
  // that held the marker's value before proves nothing.
  const std::vector<uint32_t> sizes = SizesOf(smaller);
  const uint32_t marker = cells.read(half / step) ^ cells.mask;
  std::map<uint32_t, bool> heldMarker, showsMarker;
  for (const uint32_t size : sizes) heldMarker[size] = cells.read(size / step) == marker;
  AllowWrites(plan, lines, true);
  const MarkerProbe probe = WriteMarker(
      cells, {half / step, {half / step, 0}, true, [&] {
                for (const uint32_t size : sizes) {
                  showsMarker[size] = !heldMarker[size] && cells.read(size / step) == marker;
                }
              }});
  const std::string what = "the check before the command wrote " + cells.unit + "marker " +
                           HexText(probe.marker, step == 2 ? 4 : 2) + " at " + cells.unit +
                           AddressHex(probe.address) + " to see whether the memory wraps there";
  switch (probe.stopped) {
    case ProbeStop::PortFailed:
      throw PortFault(probe.fault + "; " + what + ", and " + probe.left);
    case ProbeStop::ChipBusy:
      // A busy chip is a chip fault (exit code 2), not a wrong part.
      throw ChipStillBusy(what +
                          ", and the chip still showed busy when the wait for its "
                          "write cycle ran out; nothing more was sent to it: " +
                          probe.left);
    case ProbeStop::None:
      break;
  }
  AllowWrites(plan, lines, false);
  if (!probe.restored) throw ChipNotAnswering(what + ", and could not restore it: " + probe.left);
  if (!probe.took || !probe.aliased) return "";
  uint32_t size = half;
  for (const uint32_t boundary : sizes) {
    if (showsMarker[boundary]) {
      size = boundary;
      break;
    }
  }
  return "the chip in the socket is a " + PartNames(OfSize(smaller, size)) + ", smaller than " +
         ChipLabel(plan) + ": a marker written at " + cells.unit + AddressHex(half / step) +
         " showed at 0, where the memory wraps (the old value was restored); choose the part in "
         "the socket (lpt-eeprom detect tells which)";
}

std::string CheckChipAnswers(const ChipPlan& plan, ProbeLines& lines) {
  return plan.microwire() ? CheckMicrowire(plan, lines) : CheckSpi(plan, lines);
}

std::string ReadWarning(const ChipPlan& plan, const std::vector<uint8_t>& bytes) {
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
  // One value throughout repeats at every size: that says nothing of one.
  const bool whole = plan.offset == 0 && bytes.size() == plan.chip.sizeBytes && !value.has_value();
  const std::vector<ChipInfo> smaller = SmallerAlike(plan);
  if (!whole || smaller.empty()) return "";
  for (const uint32_t size : SizesOf(smaller)) {
    if (!RepeatsEvery(bytes, size)) continue;
    return "the upper half of " + ChipLabel(plan) +
           " read repeats its lower half: the chip may be a " + PartNames(OfSize(smaller, size)) +
           " read past its end, where its memory wraps (lpt-eeprom detect tells which)";
  }
  return "";
}

}  // namespace lpt
