#include "session/ChipGuard.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "hardware/FastLines.h"
#include "hardware/PortBackend.h"
#include "protocols/I2cEeprom.h"
#include "session/ChipAccess.h"
#include "session/ChipProbes.h"
#include "session/I2cProbes.h"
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

// Bytes compared where the check reads a block or a row twice.
constexpr uint32_t kI2cCompareBytes = 16;

constexpr const char* kI2cNothingAnswers =
    "no chip answers: no control byte 0xA0..0xAE is acknowledged (SDA stays high on the ninth "
    "clock); check the chip's seating, that it sits in the socket's 24-series position, and the "
    "socket's supply";
constexpr const char* kI2cSdaStuck =
    "SDA stuck low: it stays low after nine clocks and a STOP; check the line for a short to "
    "ground and that the chip sits the right way round";

std::string SelectsText(const I2cSocketProbe& probe) {
  std::string text;
  for (int select = 0; select < kI2cSelects; ++select) {
    if (!probe.answers[static_cast<size_t>(select)]) continue;
    if (!text.empty()) text += " ";
    text += HexText(I2cControlOfSelect(select), 2);
  }
  return text;
}

bool Uniform(const std::vector<uint8_t>& bytes) {
  return UniformValue(bytes).has_value();
}

// Which blocks the chip holds, as the plan's part would: its block bits'
// control bytes all answer, and where more answer (pins unconnected inside,
// or a larger part) the extra ones repeat the plan's blocks.
std::string CheckI2cBlocks(const ChipPlan& plan, I2cBus& bus, const I2cSocketProbe& probe) {
  const int blocks = 1 << plan.chip.i2cBlockBits;
  for (int select = 0; select < blocks; ++select) {
    if (probe.answers[static_cast<size_t>(select)]) continue;
    return "the chip in the socket answers on control bytes " + SelectsText(probe) +
           " only, where " + ChipLabel(plan) + " answers on " + std::to_string(blocks) +
           " (one per 256-byte block): it is a smaller part; choose the part in the socket "
           "(lpt-eeprom detect tells which)";
  }
  // Only the plan's own blocks answer: nothing to compare.
  if (probe.answering() == blocks) return "";
  const int bytes = plan.chip.i2cAddressBytes;
  std::vector<std::vector<uint8_t>> own;
  for (int select = 0; select < blocks; ++select) {
    own.push_back(I2cProbeRead(bus, select, bytes, 0, kI2cCompareBytes));
    // A chip that stopped answering (taken out) tells nothing of its blocks.
    if (own.back().empty()) return kI2cNothingAnswers;
  }
  // Blocks that read alike prove nothing by themselves (a chip may hold the
  // same data twice): a smaller part with its pins unconnected is found
  // before a change by the marker of CheckChipSize.
  for (int select = blocks; select < kI2cSelects; ++select) {
    if (!probe.answers[static_cast<size_t>(select)]) continue;
    const std::vector<uint8_t> other = I2cProbeRead(bus, select, bytes, 0, kI2cCompareBytes);
    if (other.empty()) return kI2cNothingAnswers;
    const std::vector<uint8_t>& same = own[static_cast<size_t>(select % blocks)];
    if (other != same && !(Uniform(other) && Uniform(same))) {
      return "control byte " + HexText(I2cControlOfSelect(select), 2) + " reads other data than " +
             HexText(I2cControlOfSelect(select % blocks), 2) +
             ": the chip in the socket has more blocks than the " + std::string(plan.chip.name) +
             "'s " + std::to_string(blocks) +
             ", a larger part; choose the part in the socket (lpt-eeprom detect tells which)";
    }
  }
  return "";
}

std::string CheckI2c(const ChipPlan& plan, ProbeLines& lines) {
  I2cBus& bus = lines.TwoWire();
  const I2cSocketProbe probe = ProbeI2cSocket(bus);
  if (probe.sdaStuck) return kI2cSdaStuck;
  if (probe.answering() == 0) return kI2cNothingAnswers;
  const I2cWidthProbe width = ProbeI2cAddressBytes(bus);
  const int expected = plan.chip.i2cAddressBytes;
  if (width.addressBytes && *width.addressBytes != expected) {
    return "the chip in the socket takes " + AddressBytesText(*width.addressBytes) + ", where " +
           ChipLabel(plan) + " takes " + AddressBytesText(expected) + ": " + width.why +
           "; it is a " + PartNames(I2cPartsTaking(*width.addressBytes)) +
           "; choose the part in the socket (lpt-eeprom detect tells which)";
  }
  // A smaller part of the same framing is found before a change by the
  // marker of CheckChipSize, as on the other families.
  return CheckI2cBlocks(plan, bus, probe);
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
    // 24xx: the same address bytes, and no more block bits: a smaller part
    // with its pins unconnected answers every control byte of the plan's.
    const bool sameWidth = plan.i2c() ? chip.i2cAddressBytes == plan.chip.i2cAddressBytes &&
                                            chip.i2cBlockBits <= plan.chip.i2cBlockBits
                           : plan.microwire()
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
  if (plan.i2c()) {
    std::vector<uint8_t> bytes(count);
    AnsweringOrNot(
        [&] { I2cRead(lines.TwoWire(), I2cPartOf(plan.chip), at, bytes.data(), count); });
    return bytes;
  }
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
    if (plan.i2c()) {
      const uint8_t byte = static_cast<uint8_t>(value);
      try {
        AnsweringOrNot(
            [&] { I2cWritePage(lines.TwoWire(), I2cPartOf(plan.chip), cell, &byte, 1); });
      } catch (const ChipStillBusy&) {
        return false;
      }
      return true;
    }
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
  if (plan.i2c()) {
    lines.TwoWire().SetWriteProtect(!allowed);
  } else if (plan.microwire()) {
    lines.MicrowireEraseWriteEnable(allowed);
  } else {
    if (!allowed) lines.SpiWriteDisable();
    lines.ReleaseWriteProtect(allowed);
  }
}

}  // namespace

bool NothingAnswers(const std::string& problem) {
  return problem == kNothingAnswers || problem == kI2cNothingAnswers;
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
  if (plan.i2c()) return CheckI2c(plan, lines);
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
