#pragma once
// The 24-series instruction set over the two-wire bus (protocols/I2cBus.h):
// bus recovery, random and sequential reads, page writes with ACK polling.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "chips/Catalogue.h"
#include "protocols/I2cBus.h"

namespace lpt {

// Control byte: the device type 1010, A2..A0 or the block bits, R/W.
inline constexpr uint8_t kI2cControlWrite = 0xA0;
inline constexpr uint8_t kI2cControlRead = 0x01;  // R/W = 1: the chip sends
inline constexpr int kI2cSelectShift = 1;         // A0 / P0
inline constexpr int kI2cSelects = 8;             // A2..A0 / P2..P0: eight control bytes
// Clocks that free a chip holding SDA in the middle of a byte: its
// remaining bits and the acknowledge.
inline constexpr int kI2cRecoveryClocks = 9;

struct I2cPart {
  uint32_t sizeBytes;
  uint32_t pageBytes;
  int addressBytes;  // 1 or 2, after the control byte
  int blockBits;     // address bits above the address byte, in the control byte
  uint32_t twcMaxMs;
};
I2cPart I2cPartOf(const ChipInfo& chip);

// A byte the chip should have acknowledged and did not: "no acknowledge
// from the chip for the address byte at 0x1F80 (control byte 0xA0)".
class I2cNoAck : public std::runtime_error {
 public:
  I2cNoAck(const std::string& byte, uint32_t address, uint8_t control, uint32_t sizeBytes);
};

// The write control byte that reaches address: its block bits on the parts
// that take them, A2..A0 low as the socket ties them.
uint8_t I2cControlFor(const I2cPart& part, uint32_t address);
// The control byte of select s (0..7): A2..A0 or P2..P0.
constexpr uint8_t I2cControlOfSelect(int select) {
  return static_cast<uint8_t>(kI2cControlWrite | select << kI2cSelectShift);
}

// Up to nine clocks until SDA reads high, then START and STOP; false when
// SDA stayed low.
bool RecoverI2cBus(I2cBus& bus);
// START, the control byte alone, STOP: true when it was acknowledged.
bool I2cAnswers(I2cBus& bus, uint8_t control);

// A random read: START, control, address, repeated START, read control,
// then count bytes (the last NACKed), STOP. addressBytes is the framing
// used (the check before a command tries both); control carries the block
// bits. Throws I2cNoAck when a byte before the data is not acknowledged.
void I2cReadFramed(I2cBus& bus, const I2cPart& part, uint8_t control, int addressBytes,
                   uint32_t address, uint8_t* out, uint32_t count);
// START, control, the part's address bytes, repeated START, read control:
// the chip sends from address on, one ReceiveBits and Acknowledge per byte,
// until the host NACKs and STOPs. Throws I2cNoAck (after a STOP).
void I2cBeginRead(I2cBus& bus, const I2cPart& part, uint32_t address);
// The part's own framing from address, sequential to the end of count
// (wrapping at the end of memory as the chip does).
void I2cRead(I2cBus& bus, const I2cPart& part, uint32_t address, uint8_t* out, uint32_t count);
// One page write (count bytes from address, within one page), then the ACK
// poll; throws I2cNoAck, and ChipStillBusy after five write cycles.
void I2cWritePage(I2cBus& bus, const I2cPart& part, uint32_t address, const uint8_t* data,
                  uint32_t count);

}  // namespace lpt
