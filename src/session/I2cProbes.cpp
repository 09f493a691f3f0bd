/*
 * Finds out what answers on a two-wire bus using bare control bytes and reads. The socket probe
 * frees the bus, then asks for an acknowledge at each select; the width probe compares two reads
 * made through I2cProbeRead, and I2cPartsTaking lists the catalogue parts for a given width.
 */
#include "session/I2cProbes.h"

#include "protocols/I2cEeprom.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr uint32_t kWidthProbeBytes = 16;
constexpr uint32_t kSecondRowAddress = 0x0100;

// An empty vector counts as uniform: the loop body never runs, so front() is not reached.
bool Uniform(const std::vector<uint8_t>& bytes) {
  for (uint8_t byte : bytes) {
    if (byte != bytes.front()) return false;
  }
  return true;
}

}  // namespace

int I2cSocketProbe::answering() const {
  int count = 0;
  for (bool answer : answers) count += answer ? 1 : 0;
  return count;
}

I2cSocketProbe ProbeI2cSocket(I2cBus& bus) {
  I2cSocketProbe probe;
  // A line held low reads just like an acknowledge, so with SDA stuck no select is asked and every
  // answer stays false.
  if (!RecoverI2cBus(bus)) {
    probe.sdaStuck = true;
    return probe;
  }
  for (int select = 0; select < kI2cSelects; ++select) {
    probe.answers[static_cast<size_t>(select)] = I2cAnswers(bus, I2cControlOfSelect(select));
  }
  return probe;
}

std::vector<uint8_t> I2cProbeRead(I2cBus& bus, int select, int addressBytes, uint32_t address,
                                  uint32_t count) {
  // The framing decides the bytes sent; no part's geometry is needed.
  const I2cPart any{0x10000, 1, addressBytes, 0, 0};
  std::vector<uint8_t> bytes(count);
  try {
    I2cReadFramed(bus, any, I2cControlOfSelect(select), addressBytes, address, bytes.data(), count);
  } catch (const I2cNoAck&) {
    // A missing acknowledge drops the whole buffer, so its zeros cannot pass for chip content;
    // other exceptions go on to the caller.
    return {};
  }
  return bytes;
}

I2cWidthProbe ProbeI2cAddressBytes(I2cBus& bus) {
  I2cWidthProbe probe;
  // One byte longer than the second read so that the two can be lined up: a part with one address
  // byte gives 0x00 to 0x10 here and 0x01 to 0x10 next, which equals this read without its first
  // byte.
  const std::vector<uint8_t> first = I2cProbeRead(bus, 0, 2, 0, kWidthProbeBytes + 1);
  const std::vector<uint8_t> second = I2cProbeRead(bus, 0, 2, kSecondRowAddress, kWidthProbeBytes);
  // The empty check must come before the copy below, since begin() + 1 needs at least one byte.
  if (first.empty() || second.empty() || Uniform(first)) return probe;
  const std::vector<uint8_t> movedOn(first.begin() + 1, first.end());
  if (second == movedOn && Uniform(movedOn)) {
    // A two-byte part erased beyond its first byte gives the same row at
    // 0x0100: nothing told.
    probe.why = "the bytes from 0x01 on read " + HexText(movedOn.front(), 2) +
                " throughout, as a part of either width gives them";
    return probe;
  }
  if (second == movedOn) {
    probe.addressBytes = 1;
    probe.why = "a read framed with the address 0x0100 gave the bytes from 0x01 on";
  } else {
    probe.addressBytes = 2;
    probe.why = "a read framed with the address 0x0100 gave other bytes than those from 0x01 on";
  }
  return probe;
}

std::vector<ChipInfo> I2cPartsTaking(int addressBytes) {
  std::vector<ChipInfo> parts;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family == ChipFamily::I2c24 && chip.i2cAddressBytes == addressBytes) {
      parts.push_back(chip);
    }
  }
  return parts;
}

}  // namespace lpt
