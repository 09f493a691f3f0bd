#pragma once
// The line layer (the programmer's lines on parallel-port bits, socket
// power) and the SPI instruction set of 25-series EEPROMs over it. Above
// this module nothing knows a register bit or an inversion; which bit is
// which comes from the wiring table (chips/Wiring.h).
//
// Lines are named from the programmer's side throughout: SetDataOut drives
// the chip's serial input, ReadDataIn samples the chip's serial output.
#include <cstdint>
#include <optional>

#include "chips/Wiring.h"

namespace lpt {

inline constexpr uint32_t DataPort = PortAddress(PortRegister::Data);        // the socket supply
inline constexpr uint32_t StatusPort = PortAddress(PortRegister::Status);    // data in
inline constexpr uint32_t ControlPort = PortAddress(PortRegister::Control);  // the other lines

// Last value written to ControlPort; only bits 0..3 are ever set.
extern int32_t ControlImage;
// Last value written to DataPort by an adapter whose lines sit there (the
// socket's data register is its supply alone).
extern int32_t DataImage;

struct Adapter;
struct LineMap;
// The lines from now on sit as the adapter says; the socket's wiring until
// then. The operator window never calls it.
void UseAdapter(const Adapter& adapter);
const LineMap& ActiveLineMap();

// The two registers as a line layer last wrote them; a register it did not
// write is empty.
struct LineImages {
  std::optional<uint8_t> data;
  std::optional<uint8_t> control;
};
// What the reference line layer last wrote (ControlImage, and DataImage where
// the adapter drives the data register).
LineImages ReferenceImages();
// The program's end: every line and enable the adapter drives goes to its
// exit level. A register already there is not written again, so the socket
// after its power-down sees no further write; a register never written is
// left alone.
void LeaveLines(const LineImages& last);

// Levels are the electrical level at the connector pin, true = high.
void SetDataOut(bool level);
void SetClock(bool level);
void SetAuxLine(bool level);
void SetSelect(bool level);
bool ReadDataIn();
void PowerOn();
void PowerOff();

// The active adapter's 24-series lines: SCL driven; SDA only pulled low
// (false) or let go (true) through the open-drain stage, and read back at
// the chip; WP driven (nothing where the adapter has none). Each change has
// the same settling waits around it as the lines above.
void SetScl(bool level);
void SetSda(bool released);
bool ReadSda();
void SetWriteProtectPin(bool level);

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
