#include "session/ChipGuard.h"

#include <algorithm>

#include "protocols/I2cEeprom.h"
#include "session/ChipProbes.h"
#include "session/I2cProbes.h"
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
  // One block, answering alone: nothing to compare.
  if (probe.answering() == blocks && blocks == 1) return "";
  const int bytes = plan.chip.i2cAddressBytes;
  std::vector<std::vector<uint8_t>> own;
  for (int select = 0; select < blocks; ++select) {
    own.push_back(I2cProbeRead(bus, select, bytes, 0, kI2cCompareBytes));
  }
  // The blocks repeating every few: a smaller part with its pins
  // unconnected inside, where the plan's blocks would differ.
  for (int period = 1; period < blocks && !Uniform(own[0]); period *= 2) {
    bool repeats = true;
    for (int select = period; select < blocks; ++select) {
      repeats =
          repeats && own[static_cast<size_t>(select)] == own[static_cast<size_t>(select % period)];
    }
    if (!repeats) continue;
    return "the control bytes read the same data every " + std::to_string(period) +
           (period == 1 ? " block" : " blocks") + ", where " + ChipLabel(plan) + "'s " +
           std::to_string(blocks) + " blocks would differ: a part of " +
           std::to_string(period * 256) +
           " bytes or fewer with its address pins unconnected answers so; choose the part in the "
           "socket (lpt-eeprom detect tells which)";
  }
  for (int select = blocks; select < kI2cSelects; ++select) {
    if (!probe.answers[static_cast<size_t>(select)]) continue;
    const std::vector<uint8_t> other = I2cProbeRead(bus, select, bytes, 0, kI2cCompareBytes);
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

// A smaller part repeats its memory where the plan's would go on: reads
// from half the plan's size are those from 0.
std::string CheckI2cWrap(const ChipPlan& plan, I2cBus& bus) {
  const uint32_t half = plan.chip.sizeBytes / 2;
  const int bytes = plan.chip.i2cAddressBytes;
  // The parts with block bits show their size in their blocks instead.
  if (plan.chip.i2cBlockBits > 0) return "";
  const uint32_t smallest = bytes == 2 ? 4096 : 128;
  if (plan.chip.sizeBytes <= smallest) return "";
  const std::vector<uint8_t> low = I2cProbeRead(bus, 0, bytes, 0, kI2cCompareBytes);
  const std::vector<uint8_t> high = I2cProbeRead(bus, 0, bytes, half, kI2cCompareBytes);
  if (low.empty() || low != high || Uniform(low)) return "";
  return "the bytes from " + HexText(half, 3) +
         " repeat those from 0x000: the chip in the socket "
         "holds " +
         std::to_string(half) + " bytes or fewer, where " + ChipLabel(plan) + " holds " +
         std::to_string(plan.chip.sizeBytes) +
         "; choose the part in the socket (lpt-eeprom detect tells which)";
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
  std::string problem = CheckI2cBlocks(plan, bus, probe);
  if (problem.empty()) problem = CheckI2cWrap(plan, bus);
  return problem;
}

}  // namespace

std::string CheckChipAnswers(const ChipPlan& plan, ProbeLines& lines) {
  if (plan.i2c()) return CheckI2c(plan, lines);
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
