#include "support/BitUnit.h"

#include <string>

#include "support/RunErrors.h"

namespace lpt {

namespace {

// Only the low five bits of an index count.
constexpr uint32_t kIndexMask = 31;
constexpr uint32_t kByteMaskLimit = 0xFF;

uint32_t MaskOf(uint8_t index) {
  return uint32_t{1} << (index & kIndexMask);
}

uint8_t ByteMaskOf(uint8_t index) {
  const uint32_t mask = MaskOf(index);
  if (mask > kByteMaskLimit) {
    throw RangeError("bit index " + std::to_string(index) + " selects bit " +
                     std::to_string(index & kIndexMask) + ", outside a byte's bits 0..7");
  }
  return static_cast<uint8_t>(mask);
}

}  // namespace

bool ByteBit(uint8_t index, uint8_t value) {
  return (value & ByteMaskOf(index)) != 0;
}

void SetByteBit(uint8_t index, uint8_t& target, bool state) {
  const uint8_t mask = ByteMaskOf(index);
  target = state ? static_cast<uint8_t>(target | mask) : static_cast<uint8_t>(target & ~mask);
}

bool LongBit(uint8_t index, uint32_t value) {
  return (value & MaskOf(index)) != 0;
}

void SetLongBit(uint8_t index, uint32_t& target, bool state) {
  const uint32_t mask = MaskOf(index);
  target = state ? (target | mask) : (target & ~mask);
}

void BitUnitStartUp() {}
void BitUnitShutDown() {}

}  // namespace lpt
