#pragma once
// Read-only looks at a 24xx in the socket's 24-series position, shared by
// the check before a command and by detect. Nothing here starts a write
// cycle: a control byte alone with STOP writes nothing, and the one probe
// that sends a second address byte to a part that may take one (where it
// would be a data byte) ends with a repeated START, which drops it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chips/Catalogue.h"
#include "protocols/I2cBus.h"

namespace lpt {

struct I2cSocketProbe {
  bool sdaStuck = false;          // SDA stayed low through the bus recovery
  std::array<bool, 8> answers{};  // which control bytes 0xA0..0xAE are acknowledged
  int answering() const;
};
// Bus recovery, then each control byte on its own.
I2cSocketProbe ProbeI2cSocket(I2cBus& bus);

// One or two address bytes, from random reads framed with two address
// bytes at 0x0000 and 0x0100: a part with one address byte takes the first
// of them as its address (0x00, then 0x01), so the second read is the first
// moved on by one byte. Empty where the content cannot tell (the same byte
// throughout, or from 0x01 on; why then says which).
struct I2cWidthProbe {
  std::optional<int> addressBytes;
  std::string why;
};
I2cWidthProbe ProbeI2cAddressBytes(I2cBus& bus);

// count bytes from address with the framing given and the control byte of
// select (block bits or A2..A0); empty when the chip did not acknowledge.
std::vector<uint8_t> I2cProbeRead(I2cBus& bus, int select, int addressBytes, uint32_t address,
                                  uint32_t count);

// The 24xx parts with this many address bytes, in catalogue order.
std::vector<ChipInfo> I2cPartsTaking(int addressBytes);

}  // namespace lpt
