/*
 * Runs 24-series reads and page writes over an I2cBus as START, a control byte, address bytes,
 * data and STOP. Reads open through BeginFramed, and SendAddress serves reads and writes alike. A
 * missing acknowledge in either becomes an I2cNoAck that reaches the caller after a STOP, so the
 * bus is idle by then. A page write ends by calling I2cAnswers until the chip acknowledges again
 * or the time runs out.
 */
#include "protocols/I2cEeprom.h"

#include "hardware/FastLines.h"
#include "protocols/TimedEdges.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr int kByteBits = 8;
constexpr uint32_t kByteMask = 0xFF;
constexpr uint64_t kNsPerMs = 1'000'000;

// The control byte and the address bytes of a random read or a write.
void SendAddress(I2cBus& bus, const I2cPart& part, uint8_t control, int addressBytes,
                 uint32_t address) {
  if (!bus.Send(control)) throw I2cNoAck("control byte", address, control, part.sizeBytes);
  // High byte first: 0x1F80 goes out as 0x1F, 0x80 with two address bytes, and as 0x80 alone with
  // one.
  for (int b = addressBytes - 1; b >= 0; --b) {
    const char* which = addressBytes == 1 ? "address byte"
                        : b == 1          ? "high address byte"
                                          : "low address byte";
    if (!bus.Send(static_cast<uint8_t>((address >> (b * kByteBits)) & kByteMask))) {
      throw I2cNoAck(which, address, control, part.sizeBytes);
    }
  }
}

}  // namespace

I2cPart I2cPartOf(const ChipInfo& chip) {
  return {chip.sizeBytes, chip.pageBytes, chip.i2cAddressBytes, chip.i2cBlockBits, chip.twcMaxMs};
}

I2cNoAck::I2cNoAck(const std::string& byte, uint32_t address, uint8_t control, uint32_t sizeBytes)
    : std::runtime_error("no acknowledge from the chip for the " + byte + " " +
                         AtAddressText(address, sizeBytes) + " (control byte " +
                         HexText(control, 2) + ")") {}

// With one address byte and blockBits of 3, address 0x5A3 has block 5, giving 0xA0 | 5 << 1 =
// 0xAA. With blockBits of 0 the mask is 0 and the control byte stays 0xA0.
uint8_t I2cControlFor(const I2cPart& part, uint32_t address) {
  const uint32_t block =
      part.addressBytes == 1 ? (address >> kByteBits) & ((1u << part.blockBits) - 1) : 0;
  return I2cControlOfSelect(static_cast<int>(block));
}

bool RecoverI2cBus(I2cBus& bus) {
  for (int i = 0; i < kI2cRecoveryClocks && !bus.SdaHigh(); ++i) bus.ClockOnce();
  // The loop can end on its count, so SDA is read again after the last clock.
  if (!bus.SdaHigh()) return false;
  bus.Start();
  bus.Stop();
  return true;
}

bool I2cAnswers(I2cBus& bus, uint8_t control) {
  bus.Start();
  const bool ack = bus.Send(control);
  bus.Stop();
  return ack;
}

namespace {

void BeginFramed(I2cBus& bus, const I2cPart& part, uint8_t control, int addressBytes,
                 uint32_t address) {
  bus.Start();
  try {
    SendAddress(bus, part, control, addressBytes, address);
    // A repeated START with no STOP before it turns the transfer round while the chip keeps the
    // address just sent.
    bus.Start();
    const uint8_t read = control | kI2cControlRead;
    if (!bus.Send(read)) throw I2cNoAck("read control byte", address, read, part.sizeBytes);
  } catch (...) {
    bus.Stop();
    throw;
  }
}

}  // namespace

void I2cBeginRead(I2cBus& bus, const I2cPart& part, uint32_t address) {
  BeginFramed(bus, part, I2cControlFor(part, address), part.addressBytes, address);
}

void I2cReadFramed(I2cBus& bus, const I2cPart& part, uint8_t control, int addressBytes,
                   uint32_t address, uint8_t* out, uint32_t count) {
  BeginFramed(bus, part, control, addressBytes, address);
  // The last byte gets a NACK so that the chip lets SDA go and the STOP can be made; with count 3,
  // bytes 0 and 1 are acknowledged.
  for (uint32_t i = 0; i < count; ++i) out[i] = bus.Receive(i + 1 < count);
  bus.Stop();
}

void I2cRead(I2cBus& bus, const I2cPart& part, uint32_t address, uint8_t* out, uint32_t count) {
  I2cReadFramed(bus, part, I2cControlFor(part, address), part.addressBytes, address, out, count);
}

void I2cWritePage(I2cBus& bus, const I2cPart& part, uint32_t address, const uint8_t* data,
                  uint32_t count) {
  const uint8_t control = I2cControlFor(part, address);
  bus.Start();
  try {
    SendAddress(bus, part, control, part.addressBytes, address);
    for (uint32_t i = 0; i < count; ++i) {
      if (!bus.Send(data[i])) throw I2cNoAck("data byte", address + i, control, part.sizeBytes);
    }
  } catch (...) {
    bus.Stop();
    throw;
  }
  // The cycle starts at STOP; the chip acknowledges nothing until it ends.
  bus.Stop();
  const uint64_t began = bus.NowNs(), timeout = BusyTimeoutNs(part.twcMaxMs);
  while (!I2cAnswers(bus, control)) {
    // Checked only after a refused poll, so the chip is asked at least once.
    if (bus.NowNs() - began >= timeout) {
      throw ChipStillBusy(timeout / kNsPerMs, AtAddressText(address, part.sizeBytes));
    }
  }
}

}  // namespace lpt
