#pragma once
// The chips' side of the bus, from their datasheets: instruction codes,
// status bits and field widths that the chip models, the trace decoder and
// the model tests' drivers share. Written apart from the program's protocol
// headers on purpose, and never to include them: a test that checks the
// program against these values must not share a typo with it.
#include <cstdint>

namespace lpt::sim {

// 25010 .. 25512: SPI mode 0, most significant bit first, CS active low.
namespace spi25 {

inline constexpr int kByteBits = 8;  // instruction, address and data are whole bytes

// Instruction bytes.
inline constexpr uint8_t kWren = 0x06;   // WREN: set the write-enable latch (exactly 8 bits)
inline constexpr uint8_t kWrdi = 0x04;   // WRDI: reset the write-enable latch
inline constexpr uint8_t kRdsr = 0x05;   // RDSR: status register out, answered even while busy
inline constexpr uint8_t kWrsr = 0x01;   // WRSR: write the status register (BP1:BP0 only)
inline constexpr uint8_t kRead = 0x03;   // READ, 0000 A011: memory out from the address on
inline constexpr uint8_t kWrite = 0x02;  // WRITE, 0000 A010: up to a page from the address on
// A, bit 3 of READ and WRITE: address bit 8 on the 25040, ignored on the 25010 and 25020.
// The 25080 and larger have no address bit there: 0x0B and 0x0A are no instruction.
inline constexpr uint8_t kInstructionA8 = 0x08;
// Address bytes after READ/WRITE: one on the 25010 .. 25040, two (most
// significant first) on the 25080 .. 25512.
inline constexpr int kNarrowAddressBytes = 1;
inline constexpr int kWideAddressBytes = 2;

// Status register.
inline constexpr uint8_t kStatusBusy = 0x01;         // bit 0, WIP: a write cycle is running
inline constexpr uint8_t kStatusWel = 0x02;          // bit 1, WEL: the write-enable latch is set
inline constexpr uint8_t kStatusBp0 = 0x04;          // bit 2, BP0: block protection, low bit
inline constexpr uint8_t kStatusBp1 = 0x08;          // bit 3, BP1: block protection, high bit
inline constexpr int kStatusBpShift = 2;             // BP1:BP0 as a level 0..3 (non-volatile)
inline constexpr uint8_t kStatusBpLevelMask = 0x03;  // the level's two bits, once shifted down
// Bit 7 on the 25080 .. 25512, WPEN (SRWD on some makers): with it set and
// WP low, WRSR is refused (non-volatile). Bits 4..6 read 0.
inline constexpr uint8_t kStatusWpen = 0x80;
// During a write cycle bits 4..7 read 1 as well as busy: RDSR returns 0xFF.
inline constexpr uint8_t kStatusWhileBusy = 0xFF;

}  // namespace spi25

// 93C46 .. 93C86: CS active high, DI taken on the rising SK edge, most
// significant bit first. Address widths per part and organisation are the
// catalogue's (GeometryFor).
namespace mw93 {

// The first DI high at a rising SK edge with CS high; clocks before it are ignored.
inline constexpr uint32_t kStartBit = 1;
inline constexpr int kStartBits = 1;

// The two bits after the start bit; a full address follows.
inline constexpr int kOpcodeBits = 2;
inline constexpr uint32_t kRead = 0b10;      // READ: a dummy 0, then words from the address on
inline constexpr uint32_t kWrite = 0b01;     // WRITE: one word, erased first by the chip
inline constexpr uint32_t kErase = 0b11;     // ERASE: one word to all ones
inline constexpr uint32_t kExtended = 0b00;  // one of the four below, by the two top address bits

// The two top address bits after opcode 00; the rest are don't-care but clocked.
inline constexpr int kExtendedBits = 2;
inline constexpr uint32_t kEwen = 0b11;  // EWEN: erase and write enabled until EWDS or power-off
inline constexpr uint32_t kEwds = 0b00;  // EWDS: erase and write refused, the power-up state
inline constexpr uint32_t kEral = 0b10;  // ERAL: every word to all ones
inline constexpr uint32_t kWral = 0b01;  // WRAL: the data word into every word

// Word widths by the ORG pin: high x16, low x8.
inline constexpr int kWordBitsOrgHigh = 16;
inline constexpr int kWordBitsOrgLow = 8;

}  // namespace mw93

// 24C01 .. 24C512: two-wire bus, most significant bit first, a ninth clock
// for the acknowledge. Address bytes and block bits per part are the
// catalogue's (i2cAddressBytes, i2cBlockBits).
namespace i2c24 {

inline constexpr int kByteBits = 8;
inline constexpr int kAckClock = 9;  // the receiver holds SDA low on it (ACK); high is NACK

// Control byte: 1010 A2 A1 A0 R/W, where the 24C04/08/16 carry block bits
// P0 (bit 1), P1 (bit 2), P2 (bit 3) in place of the pins.
inline constexpr uint8_t kControlCode = 0xA0;        // the device type, 1010
inline constexpr uint8_t kControlCodeMask = 0xF0;    // its four bits
inline constexpr uint8_t kControlRead = 0x01;        // R/W = 1: the chip sends
inline constexpr int kControlSelectShift = 1;        // A0 / P0
inline constexpr uint8_t kControlSelectMask = 0x07;  // A2..A0 / P2..P0, once shifted down

}  // namespace i2c24

}  // namespace lpt::sim
