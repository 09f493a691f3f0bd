#pragma once
// The line layer (chip lines on parallel-port bits, socket power) and the
// SPI instruction set of 25-series EEPROMs over it. This is the only module
// that knows register bits and the port's inversions.
#include <cstdint>

namespace lpt {

inline constexpr uint32_t DataPort = 0x378;     // D0..D7: socket supply, all eight together
inline constexpr uint32_t StatusPort = 0x379;   // bit 7 (Busy, inverted): chip data out
inline constexpr uint32_t ControlPort = 0x37A;  // bits 0..3: aux, clock, data in, select

// Last value written to ControlPort; only bits 0..3 are ever set.
extern int32_t ControlImage;

// Levels are the electrical level at the connector pin, true = high.
void SetDataOut(bool level);
void SetClock(bool level);
void SetAuxLine(bool level);
void SetSelect(bool level);
bool ReadDataIn();
void PowerOn();
void PowerOff();

// SPI mode 0, most significant bit first, select active low.
// Address bytes after READ and WRITE: 1 (25010 .. 25040: address bit 8 rides
// in the instruction) or 2 (25080 and larger: a 16-bit address, most
// significant byte first). Starts at 1, which the window never changes;
// values other than 2 act as 1.
extern int32_t SpiAddressBytes;
void SpiSendByte(uint8_t value);
uint8_t SpiReceiveByte();
uint8_t SpiReadStatus();
void SpiRead(uint8_t* buffer, int32_t address, int32_t count);
void SpiWriteStatus(uint8_t value);
void SpiWriteByte(uint8_t value, int32_t address);
void SpiWriteEnable();
void SpiWriteDisable();
void SpiWriteBlock(const uint8_t* data, int32_t address, int32_t count);
// Writes, reads back and compares; count above 512 raises RangeError
// before any line changes.
bool SpiWriteVerify(const uint8_t* data, int32_t address, int32_t count);

void hardStartUp();
void hardShutDown();

}  // namespace lpt
