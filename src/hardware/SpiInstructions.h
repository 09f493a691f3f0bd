#pragma once
// The 25-series SPI instruction set as this program drives it: instruction
// bytes (shifted out most significant bit first, select low) and the status
// register's bits. The simulated chips keep their own copy of these facts,
// so a wrong value here fails a test instead of being shared by it.
#include <cstdint>

namespace lpt {

// Instruction bytes.
inline constexpr uint8_t kSpiWriteEnable = 0x06;   // WREN: sets the write-enable latch
inline constexpr uint8_t kSpiWriteDisable = 0x04;  // WRDI: clears the write-enable latch
inline constexpr uint8_t kSpiReadStatus = 0x05;    // RDSR: status register out, even while busy
inline constexpr uint8_t kSpiWriteStatus = 0x01;   // WRSR: writes BP1:BP0, needs WREN first
inline constexpr uint8_t kSpiRead = 0x03;          // READ (0000 A011): bytes from the address on
inline constexpr uint8_t kSpiWrite = 0x02;  // WRITE (0000 A010): bytes into the page, needs WREN
// A in READ and WRITE: address bit 8 on the 25040, don't-care on smaller parts.
inline constexpr uint8_t kSpiInstructionA8 = 0x08;

// Status register bits, as RDSR returns them.
inline constexpr uint8_t kSpiStatusBusy = 0x01;  // WIP: a write cycle is running
inline constexpr uint8_t kSpiStatusWel = 0x02;   // WEL: the write-enable latch is set
inline constexpr uint8_t kSpiStatusBp0 = 0x04;   // BP0: block protection, low bit
inline constexpr uint8_t kSpiStatusBp1 = 0x08;   // BP1: block protection, high bit
// BP1:BP0 as a protection level 0..3: none, upper quarter, upper half, all.
inline constexpr int kSpiStatusBpShift = 2;

}  // namespace lpt
