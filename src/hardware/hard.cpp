#include "hardware/hard.h"

#include <array>
#include <string>

#include "chips/Adapter.h"
#include "hardware/DelUnit.h"
#include "hardware/LineMap.h"
#include "hardware/SpiInstructions.h"
#include "hardware/TimeSource.h"
#include "hardware/nthard.h"
#include "support/BitUnit.h"
#include "support/RunErrors.h"

namespace lpt {

int32_t ControlImage = 0;
int32_t DataImage = 0;
int32_t SpiAddressBytes = 1;

namespace {

// The active adapter's lines: for each, the port and image it sits in, its
// bit and the bit's state for a high pin. The socket's wiring until an
// adapter is chosen.
struct LineBit {
  uint32_t port;
  int32_t* image;
  int32_t mask;
  bool setForHigh;
};
constexpr LineBit LineBitOf(const LineWiring& wiring) {
  const bool onData = wiring.reg == PortRegister::Data;
  return {onData ? DataPort : ControlPort, onData ? &DataImage : &ControlImage, wiring.mask,
          BitSetFor(wiring, true)};
}

template <std::size_t N>
constexpr std::array<LineBit, N> LineBitsFor(const std::array<LineWiring, N>& wirings) {
  std::array<LineBit, N> bits{};
  for (std::size_t i = 0; i < N; ++i) bits[i] = LineBitOf(wirings[i]);
  return bits;
}

constinit LineMap activeMap = SocketLineMap();
constinit std::array<LineBit, kProgrammerLineCount> lineBits = LineBitsFor(SocketLineMap().lines);
constinit LineWiring dataInWiring = SocketLineMap().of(ProgrammerLine::DataIn);
constinit uint32_t dataInPort = PortAddress(SocketLineMap().of(ProgrammerLine::DataIn).reg);
// The 24-series position's lines, by I2cSignal (a sensed one's entry goes
// unused: it is read through its wiring).
constinit std::array<LineBit, kI2cSignalCount> twoWireBits = LineBitsFor(SocketLineMap().twoWire);

const LineBit& BitOf(ProgrammerLine line) {
  return lineBits[static_cast<std::size_t>(line)];
}
const LineBit& BitOf(I2cSignal signal) {
  return twoWireBits[static_cast<std::size_t>(signal)];
}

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

// Sets or clears the line's one bit, whatever the line's current level, and
// writes the whole image of its register between the two settling waits.
void SetLineBit(const LineBit& line, bool level) {
  DelayMicroseconds(kLineSettleUs);
  if (level == line.setForHigh) {
    *line.image |= line.mask;
  } else {
    *line.image &= ~line.mask;
  }
  PortWrite(line.port, static_cast<uint8_t>(*line.image));
  DelayMicroseconds(kLineSettleUs);
}

// Every line at its idle level, every enable on: written whole, without
// waits. The socket's data register carries only its supply and is not
// written here; the supply bits of a cable's data register keep their state.
void WriteRestImage() {
  if (activeMap.linesOnData) {
    DataImage = activeMap.restData | (DataImage & activeMap.supplyMask);
    PortWrite(DataPort, static_cast<uint8_t>(DataImage));
  }
  ControlImage = activeMap.restControl;
  PortWrite(ControlPort, static_cast<uint8_t>(ControlImage));
}

// The supply bits set or cleared; nothing with an external supply.
void WriteSupply(bool on) {
  if (activeMap.supplyMask == 0) return;
  const int32_t others = activeMap.linesOnData ? DataImage & ~activeMap.supplyMask : 0;
  DataImage = others | (on ? activeMap.supplyMask : 0);
  PortWrite(DataPort, static_cast<uint8_t>(DataImage));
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
  SetLineBit(BitOf(ProgrammerLine::DataOut), level);
}
void SetClock(bool level) {
  SetLineBit(BitOf(ProgrammerLine::Clock), level);
}
void SetAuxLine(bool level) {
  SetLineBit(BitOf(ProgrammerLine::Aux), level);
}
void SetSelect(bool level) {
  SetLineBit(BitOf(ProgrammerLine::Select), level);
}

bool ReadDataIn() {
  return LevelIn(dataInWiring, PortRead(dataInPort));
}

void UseAdapter(const Adapter& adapter) {
  activeMap = LineMapOf(adapter);
  lineBits = LineBitsFor(activeMap.lines);
  twoWireBits = LineBitsFor(activeMap.twoWire);
  dataInWiring = activeMap.of(ProgrammerLine::DataIn);
  dataInPort = PortAddress(dataInWiring.reg);
}

const LineMap& ActiveLineMap() {
  return activeMap;
}

LineImages ReferenceImages() {
  LineImages images;
  images.control = static_cast<uint8_t>(ControlImage);
  if (activeMap.linesOnData || activeMap.supplyMask != 0) {
    images.data = static_cast<uint8_t>(DataImage);
  }
  return images;
}

void LeaveLines(const LineImages& last) {
  // The data register first: a cable's buffer enable lets go before its
  // lines on the control register change.
  const bool dataUsed = activeMap.linesOnData || activeMap.supplyMask != 0;
  if (dataUsed && last.data && *last.data != activeMap.exitData) {
    PortWrite(DataPort, activeMap.exitData);
  }
  if (last.control && *last.control != activeMap.exitControl) {
    PortWrite(ControlPort, activeMap.exitControl);
  }
}

// The two-wire signals on the bits the active adapter gives them. A WP the
// adapter lacks is left to the board: nothing is written for it.
void SetScl(bool level) {
  SetLineBit(BitOf(I2cSignal::Scl), level);
}
void SetSda(bool released) {
  SetLineBit(BitOf(I2cSignal::SdaPull), released);
}
bool ReadSda() {
  const LineWiring& sense = activeMap.of(I2cSignal::SdaSense);
  return LevelIn(sense, PortRead(PortAddress(sense.reg)));
}
void SetWriteProtectPin(bool level) {
  if (BitOf(I2cSignal::Wp).mask == 0) return;
  SetLineBit(BitOf(I2cSignal::Wp), level);
}

// The pauses of a powered socket keep to the millisecond; the timer goes
// back to the system's own with the supply.
void PowerOn() {
  HoldFineTimer();
  WriteRestImage();
  Sleep(kPowerSettleMs);
  WriteSupply(true);
  Sleep(kPowerSettleMs);
  SetSelect(true);
  Sleep(kPowerSettleMs);
}

void PowerOff() {
  const FineTimerRelease release;
  WriteRestImage();
  Sleep(kPowerSettleMs);
  WriteSupply(false);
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
