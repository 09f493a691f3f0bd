#pragma once
// Single bits of a byte or a 32-bit value, chosen by index mod 32.
#include <cstdint>

namespace lpt {

// Byte forms: an index whose value mod 32 is 8..31 raises RangeError and
// changes nothing.
bool ByteBit(uint8_t index, uint8_t value);
void SetByteBit(uint8_t index, uint8_t& target, bool state);

// 32-bit forms accept every index.
bool LongBit(uint8_t index, uint32_t value);
void SetLongBit(uint8_t index, uint32_t& target, bool state);

void BitUnitStartUp();
void BitUnitShutDown();

}  // namespace lpt
