#pragma once
// The 93-series Microwire instruction set as this program drives it: the
// opcodes clocked in after the start bit, most significant bit first. The
// frame lengths come from the geometry (MwAddressBits, MwWordBits), never
// from here. The simulated chips keep their own copy of these facts, so a
// wrong value here fails a test instead of being shared by it.
#include <cstdint>

namespace lpt {

// Two-bit opcodes, each followed by a full address.
inline constexpr uint32_t kMwReadOpcode = 0b10;   // READ: a dummy 0, then words from the address
inline constexpr uint32_t kMwWriteOpcode = 0b01;  // WRITE: one word; the chip erases it first
inline constexpr uint32_t kMwEraseOpcode = 0b11;  // ERASE: one word to all ones
inline constexpr int32_t kMwOpcodeBits = 2;

// Four-bit forms: opcode 00, then two bits in place of the two highest
// address bits; the remaining address bits are don't-care but still clocked.
inline constexpr uint32_t kMwEwenOpcode = 0b0011;  // EWEN: erase and write allowed until EWDS
inline constexpr uint32_t kMwEwdsOpcode = 0b0000;  // EWDS: erase and write refused (power-up)
inline constexpr uint32_t kMwEralOpcode = 0b0010;  // ERAL: every word to all ones
inline constexpr uint32_t kMwWralOpcode = 0b0001;  // WRAL: the data word into every word
inline constexpr int32_t kMwLongOpcodeBits = 4;
// The address bits that a four-bit opcode takes the place of.
inline constexpr int32_t kMwAddressBitsInLongOpcode = 2;

}  // namespace lpt
