#include "hardware/hard.h"

#include <array>
#include <string>

#include "hardware/DelUnit.h"
#include "hardware/SpiInstructions.h"
#include "hardware/TimeSource.h"
#include "hardware/nthard.h"
#include "support/BitUnit.h"
#include "support/RunErrors.h"

namespace lpt {

int32_t ControlImage = 0;
int32_t SpiAddressBytes = 1;

namespace {

// The four lines that the control register carries, and what puts them all
// low at the pins: the rest value of both power sequences.
constexpr LineWiring kAux = WiringOf(ProgrammerLine::Aux);
constexpr LineWiring kClock = WiringOf(ProgrammerLine::Clock);
constexpr LineWiring kDataOut = WiringOf(ProgrammerLine::DataOut);
constexpr LineWiring kSelect = WiringOf(ProgrammerLine::Select);
constexpr LineWiring kDataIn = WiringOf(ProgrammerLine::DataIn);
static_assert(kAux.reg == PortRegister::Control && kClock.reg == PortRegister::Control &&
                  kDataOut.reg == PortRegister::Control && kSelect.reg == PortRegister::Control,
              "ControlImage holds the control register: every setter's line must be on it");
static_assert(kDataIn.reg == PortRegister::Status, "ReadDataIn reads the status register");
static_assert(kSupplyRegister == PortRegister::Data, "the power sequences switch DataPort");
constexpr int32_t kAllInputsLowImage = AllLinesLow(PortRegister::Control);

// Every register write is framed by this wait on either side.
constexpr int32_t kLineSettleUs = 10;
// Pause around each supply change, for the chip's power-on reset and decay.
constexpr uint32_t kPowerSettleMs = 200;
// Stands in for the chip's internal write cycle (datasheet tWC is 5 ms at most).
constexpr uint32_t kWriteCycleMs = 10;

// Address bit 8 travels as bit 3 of READ and WRITE (the 25040's ninth bit).
constexpr int32_t kSpiAddressBit8 = 0x100;
constexpr int32_t kSpiAddressByteMask = 0xFF;
constexpr int kSpiByteShift = 8;
// The larger parts take a 16-bit address in two bytes.
constexpr int32_t kSpiWideAddressBytes = 2;
// The verified write reads back into a buffer of this many bytes.
constexpr int32_t kSpiVerifyBufferBytes = 512;
constexpr uint8_t kTopBitIndex = 7;

// Sets or clears one control bit, whatever the line's current level, and
// writes the whole image between the two settling waits.
void WriteControlBit(int32_t mask, bool set) {
  DelayMicroseconds(kLineSettleUs);
  if (set) {
    ControlImage |= mask;
  } else {
    ControlImage &= ~mask;
  }
  PortWrite(ControlPort, static_cast<uint8_t>(ControlImage));
  DelayMicroseconds(kLineSettleUs);
}

// The pin of the line goes to level: its bit as the wiring table says.
void SetControlLine(LineWiring wiring, bool level) {
  WriteControlBit(wiring.mask, BitSetFor(wiring, level));
}

void WriteRestImage() {
  ControlImage = kAllInputsLowImage;
  PortWrite(ControlPort, static_cast<uint8_t>(ControlImage));
}

bool SpiWideAddress() {
  return SpiAddressBytes == kSpiWideAddressBytes;
}

// With one address byte, bit 8 of the address rides in the instruction;
// with two, the instruction is the plain code.
uint8_t SpiInstructionFor(uint8_t base, int32_t address) {
  if (SpiWideAddress()) return base;
  return (address & kSpiAddressBit8) != 0 ? static_cast<uint8_t>(base | kSpiInstructionA8) : base;
}

uint8_t SpiAddressByte(int32_t address) {
  return static_cast<uint8_t>(address & kSpiAddressByteMask);
}

// The instruction and the address bytes that open a READ or WRITE.
void SpiSendAddressed(uint8_t instruction, int32_t address) {
  SpiSendByte(SpiInstructionFor(instruction, address));
  if (SpiWideAddress()) SpiSendByte(SpiAddressByte(address >> kSpiByteShift));
  SpiSendByte(SpiAddressByte(address));
}

void SpiBeginFrame() {
  DelayMicroseconds(kLineSettleUs);
  SetSelect(false);
  DelayMicroseconds(kLineSettleUs);
}

void SpiEndFrame() {
  SetSelect(true);
  DelayMicroseconds(kLineSettleUs);
}

// Only bits 0..8 (one address byte) or 0..15 (two) of an address reach the
// chip, so wrapping past the top of the integer range is harmless here.
int32_t OffsetAddress(int32_t address, int32_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(address) + static_cast<uint32_t>(offset));
}

}  // namespace

void SetDataOut(bool level) {
  SetControlLine(kDataOut, level);
}
void SetClock(bool level) {
  SetControlLine(kClock, level);
}
void SetAuxLine(bool level) {
  SetControlLine(kAux, level);
}
void SetSelect(bool level) {
  SetControlLine(kSelect, level);
}

bool ReadDataIn() {
  return LevelIn(kDataIn, PortRead(StatusPort));
}

// The pauses of a powered socket keep to the millisecond; the timer goes
// back to the system's own with the supply.
void PowerOn() {
  HoldFineTimer();
  WriteRestImage();
  Sleep(kPowerSettleMs);
  PortWrite(DataPort, kSupplyOn);
  Sleep(kPowerSettleMs);
  SetSelect(true);
  Sleep(kPowerSettleMs);
}

void PowerOff() {
  const FineTimerRelease release;
  WriteRestImage();
  Sleep(kPowerSettleMs);
  PortWrite(DataPort, kSupplyOff);
}

void SpiSendByte(uint8_t value) {
  for (int i = kTopBitIndex; i >= 0; --i) {
    SetDataOut(ByteBit(static_cast<uint8_t>(i), value));
    DelayMicroseconds(kLineSettleUs);
    SetClock(true);
    DelayMicroseconds(kLineSettleUs);
    SetClock(false);
    DelayMicroseconds(kLineSettleUs);
  }
}

uint8_t SpiReceiveByte() {
  uint8_t result = 0;
  for (int i = kTopBitIndex; i >= 0; --i) {
    // The chip already shows this bit: it changes its output after the
    // falling edge, so the sample comes before the pulse.
    const bool level = ReadDataIn();
    SetClock(true);
    DelayMicroseconds(kLineSettleUs);
    SetClock(false);
    DelayMicroseconds(kLineSettleUs);
    SetByteBit(static_cast<uint8_t>(i), result, level);
  }
  return result;
}

uint8_t SpiReadStatus() {
  SpiBeginFrame();
  SpiSendByte(kSpiReadStatus);
  const uint8_t status = SpiReceiveByte();
  SpiEndFrame();
  return status;
}

void SpiRead(uint8_t* buffer, int32_t address, int32_t count) {
  SpiBeginFrame();
  SpiSendAddressed(kSpiRead, address);
  for (int32_t i = 0; i < count; ++i) buffer[i] = SpiReceiveByte();
  SpiEndFrame();
}

void SpiWriteEnable() {
  SpiBeginFrame();
  SpiSendByte(kSpiWriteEnable);
  SpiEndFrame();
}

void SpiWriteDisable() {
  SpiBeginFrame();
  SpiSendByte(kSpiWriteDisable);
  SpiEndFrame();
  // WRDI starts no write cycle: the wait is the reference timing's margin before WP drops.
  Sleep(kWriteCycleMs);
}

void SpiWriteStatus(uint8_t value) {
  SpiWriteEnable();
  SpiBeginFrame();
  SpiSendByte(kSpiWriteStatus);
  SpiSendByte(value);
  SpiEndFrame();
  Sleep(kWriteCycleMs);
}

void SpiWriteByte(uint8_t value, int32_t address) {
  SpiBeginFrame();
  SpiSendAddressed(kSpiWrite, address);
  SpiSendByte(value);
  SpiEndFrame();
  Sleep(kWriteCycleMs);
}

void SpiWriteBlock(const uint8_t* data, int32_t address, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    SpiWriteEnable();
    SpiWriteByte(data[i], OffsetAddress(address, i));
  }
}

bool SpiWriteVerify(const uint8_t* data, int32_t address, int32_t count) {
  if (count > kSpiVerifyBufferBytes) {
    throw RangeError("verified write of " + std::to_string(count) +
                     " bytes exceeds the read-back buffer of " +
                     std::to_string(kSpiVerifyBufferBytes) + " bytes");
  }
  std::array<uint8_t, kSpiVerifyBufferBytes> readBack{};
  SpiWriteBlock(data, address, count);
  SpiRead(readBack.data(), address, count);
  bool same = true;
  for (int32_t i = 0; i < count && same; ++i) same = readBack[i] == data[i];
  return same;
}

void hardStartUp() {}
void hardShutDown() {}

}  // namespace lpt
