/*
 * Clocks 25-series SPI instructions out to a chip and its replies back, with edges_ keeping the
 * intervals between line changes. SendInstruction builds the bytes in frame_, selects the chip and
 * shifts them out, leaving the frame open for reply bytes; EndFrame then raises select. A write is
 * a write enable in its own frame, the write instruction in the next, then status reads until the
 * busy bit clears. The gang forms narrow lines_ to some sockets and target every socket again at
 * the end.
 */
#include "protocols/FastSpi.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "hardware/SpiInstructions.h"

namespace lpt {

namespace {

constexpr ProgrammerLine kSelect = ProgrammerLine::Select;
constexpr ProgrammerLine kDataOut = ProgrammerLine::DataOut;
constexpr ProgrammerLine kWriteProtect = ProgrammerLine::Aux;
// Select is active low on the 25-series.
constexpr bool kSelected = false;

// Datasheet minimums at 4.5 to 5.5 V, conservative across makers.
constexpr uint64_t kClockHighNs = 200;
constexpr uint64_t kClockLowNs = 200;
constexpr uint64_t kSelectSetupNs = 250;
constexpr uint64_t kSelectHoldNs = 250;
constexpr uint64_t kSelectInactiveNs = 500;
constexpr uint64_t kDataSetupNs = 50;
constexpr uint64_t kDataHoldNs = 100;
constexpr uint64_t kOutputValidNs = 250;  // SO valid after SCK falls

constexpr uint64_t kNsPerMs = 1'000'000;

constexpr int kByteBits = 8;
constexpr int kTopBit = kByteBits - 1;
constexpr uint32_t kAddressBit8 = 0x100;
constexpr uint32_t kByteMask = 0xFF;

// Bits count from the top of the first byte, the order they go out in: bit 10 is in byte 1,
// shifted down by 7 - 2 = 5.
bool BitOf(const std::vector<uint8_t>& bytes, size_t bit) {
  return (bytes[bit / kByteBits] >> (kTopBit - bit % kByteBits)) & 1;
}

}  // namespace

LineTiming SpiLineTiming() {
  return {kClockHighNs,      kClockLowNs,  kSelectSetupNs, kSelectHoldNs,
          kSelectInactiveNs, kDataSetupNs, kDataHoldNs,    kOutputValidNs};
}

SpiPart SpiPartOf(const ChipInfo& chip) {
  return {chip.sizeBytes, chip.pageBytes, chip.spiAddressBytes, chip.addressBit8InInstruction,
          chip.twcMaxMs};
}

// Levels 1 to 3 protect a range that ends at the top of memory: with 4096 bytes, level 1 gives
// first 3072 and count 1024. Level 0 takes the default and returns an empty range.
ProtectedRange ProtectedBy(uint8_t status, uint32_t sizeBytes) {
  const int level = (status & (kSpiStatusBp0 | kSpiStatusBp1)) >> kSpiStatusBpShift;
  switch (level) {
    case 1:
      return {sizeBytes - sizeBytes / 4, sizeBytes / 4};
    case 2:
      return {sizeBytes / 2, sizeBytes / 2};
    case 3:
      return {0, sizeBytes};
    default:
      return {};
  }
}

FastSpi::FastSpi(FastLines& lines, const SpiPart& part, uint32_t halfPeriodUs)
    : lines_(lines), part_(part), edges_(lines, WithHalfPeriod(SpiLineTiming(), halfPeriodUs)) {}

void FastSpi::PowerUp() {
  edges_.PowerUp({{kSelect, !kSelected}});
}

void FastSpi::PowerDown() {
  // Every line low selects a 25xx: after the minimum, as for any frame.
  edges_.WaitFrameGap();
  lines_.PowerDown();
}

void FastSpi::ReleaseWriteProtect(bool released) {
  lines_.Set(kWriteProtect, released);
}

void FastSpi::BeginFrame(bool firstBit) {
  // The first bit's level goes out with select: the chip takes nothing
  // before the first rising edge.
  edges_.BeginFrame({{kSelect, kSelected}, {kDataOut, firstBit}});
}

void FastSpi::EndFrame() {
  edges_.EndFrame({{kSelect, !kSelected}});
}

void FastSpi::Send() {
  const size_t bits = frame_.size() * kByteBits;
  for (size_t bit = 0; bit < bits; ++bit) {
    edges_.SetData(BitOf(frame_, bit));
    edges_.Rise();
    // Mode 0: the chip took this bit at the rising edge, so the next one
    // goes out with the falling edge.
    if (bit + 1 < bits) {
      edges_.FallWith(BitOf(frame_, bit + 1));
    } else {
      // No bit is left to send, so data stays put. After this edge the chip puts out the first
      // reply bit, so the receiving side samples before it clocks.
      edges_.Fall();
    }
  }
}

// Each pass samples first and then gives a full clock, so the eighth falling edge already brings
// out the top bit of the next byte. Calls can follow one another within a frame.
uint8_t FastSpi::ReceiveByte() {
  uint8_t value = 0;
  for (int i = kTopBit; i >= 0; --i) {
    // The chip moved its output after the last falling edge.
    if (edges_.SampleAfterFall()) value = static_cast<uint8_t>(value | (1u << i));
    edges_.Rise();
    edges_.Fall();
  }
  return value;
}

// Select is still active on return, and the caller must call EndFrame. Address 0x1A5 goes out as
// 0x01, 0xA5 on a two-byte part; on a one-byte part with addressBit8InInstruction, bit 8 is folded
// into the instruction and 0xA5 follows.
void FastSpi::SendInstruction(uint8_t instruction, std::optional<uint32_t> address,
                              const uint8_t* data, uint32_t count) {
  frame_.clear();
  if (address && part_.addressBytes == 1) {
    if (part_.addressBit8InInstruction && (*address & kAddressBit8) != 0) {
      instruction = static_cast<uint8_t>(instruction | kSpiInstructionA8);
    }
    frame_ = {instruction, static_cast<uint8_t>(*address & kByteMask)};
  } else if (address) {
    frame_ = {instruction, static_cast<uint8_t>((*address >> kByteBits) & kByteMask),
              static_cast<uint8_t>(*address & kByteMask)};
  } else {
    frame_ = {instruction};
  }
  if (count > 0) frame_.insert(frame_.end(), data, data + count);
  BeginFrame((frame_[0] >> kTopBit) & 1);
  Send();
}

uint8_t FastSpi::ReadStatus() {
  SendInstruction(kSpiReadStatus);
  const uint8_t status = ReceiveByte();
  EndFrame();
  return status;
}

void FastSpi::BeginRead(uint32_t address) {
  SendInstruction(kSpiRead, address);
}

void FastSpi::ReadBytes(uint8_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out[i] = ReceiveByte();
}

void FastSpi::Read(uint32_t address, uint8_t* out, uint32_t count) {
  BeginRead(address);
  ReadBytes(out, count);
  EndRead();
}

// part_ decides the framing only while SendInstruction builds the frame, so it is swapped for
// BeginRead alone and put back before the data bytes are clocked in.
void FastSpi::ReadFramed(int addressBytes, uint32_t address, uint8_t* out, uint32_t count) {
  const SpiPart kept = part_;
  part_.addressBytes = addressBytes;
  part_.addressBit8InInstruction = addressBytes == 1;
  BeginRead(address);
  part_ = kept;
  ReadBytes(out, count);
  EndRead();
}

// The chip sets its write enable latch when select rises, so this has to be a complete frame and
// cannot share one with the write that follows.
void FastSpi::WriteEnable() {
  SendInstruction(kSpiWriteEnable);
  EndFrame();
}

void FastSpi::WriteDisable() {
  SendInstruction(kSpiWriteDisable);
  EndFrame();
}

void FastSpi::WriteStatus(uint8_t value, uint32_t where) {
  WriteEnable();
  SendInstruction(kSpiWriteStatus, std::nullopt, &value, 1);
  EndFrame();
  WaitReady(where);
}

void FastSpi::WritePage(uint32_t address, const uint8_t* data, uint32_t count) {
  WriteEnable();
  SendInstruction(kSpiWrite, address, data, count);
  // Select rising after the last whole byte starts the cycle.
  EndFrame();
  WaitReady(address);
}

// The time is checked only after a read that showed busy, so a chip that is ready at the first
// read never times out. With twcMaxMs of 5 the limit is 25 ms.
void FastSpi::WaitReady(uint32_t address) {
  const uint64_t start = lines_.now();
  while ((ReadStatus() & kSpiStatusBusy) != 0) {
    const uint64_t waited = lines_.now() - start;
    if (waited >= BusyTimeoutNs(part_.twcMaxMs)) {
      throw ChipStillBusy(waited / kNsPerMs, AtAddressText(address, part_.sizeBytes));
    }
  }
}

void FastSpi::TakeOver(uint64_t quietNs) {
  edges_.TakeOver(quietNs, {{kSelect, !kSelected}});
}

void FastSpi::ReceiveSocketBytes(uint8_t* bytes) {
  const std::size_t sockets = lines_.sockets();
  std::fill(bytes, bytes + sockets, uint8_t{0});
  for (int i = kTopBit; i >= 0; --i) {
    const uint8_t levels = edges_.SampleSocketsAfterFall();
    for (std::size_t n = 0; n < sockets; ++n) {
      // With levels 0b101 in the first pass, the top bits of bytes[0] and bytes[2] are set.
      if ((levels >> n) & 1) bytes[n] = static_cast<uint8_t>(bytes[n] | (1u << i));
    }
    edges_.Rise();
    edges_.Fall();
  }
}

void FastSpi::ReadSockets(uint8_t sockets, uint32_t address, uint32_t count,
                          std::vector<std::vector<uint8_t>>& out) {
  const std::size_t all = lines_.sockets();
  out.assign(all, std::vector<uint8_t>(count));
  lines_.Target(sockets);
  BeginRead(address);
  std::vector<uint8_t> bytes(all);
  for (uint32_t i = 0; i < count; ++i) {
    ReceiveSocketBytes(bytes.data());
    for (std::size_t n = 0; n < all; ++n) out[n][i] = bytes[n];
  }
  EndRead();
  lines_.Target(lines_.everySocket());
}

// Select rising in EndFrame starts the cycle in the targeted chips together. A chip in its write
// cycle answers only status reads, so WaitReadySockets has to come before their next instruction.
void FastSpi::StartPage(uint8_t sockets, uint32_t address, const uint8_t* data, uint32_t count) {
  lines_.Target(sockets);
  WriteEnable();
  SendInstruction(kSpiWrite, address, data, count);
  EndFrame();
  lines_.Target(lines_.everySocket());
}

void FastSpi::ReadStatusSockets(uint8_t sockets, uint8_t* status) {
  lines_.Target(sockets);
  SendInstruction(kSpiReadStatus);
  ReceiveSocketBytes(status);
  EndFrame();
  lines_.Target(lines_.everySocket());
}

uint8_t FastSpi::WaitReadySockets(uint8_t sockets) {
  const uint64_t start = lines_.now();
  std::vector<uint8_t> status(lines_.sockets());
  uint8_t busy = sockets;
  while (busy != 0) {
    ReadStatusSockets(busy, status.data());
    for (std::size_t n = 0; n < status.size(); ++n) {
      // Clearing a bit that is already clear changes nothing, so the entries of sockets outside
      // busy have no effect. From 0b101, socket 1 showing ready leaves 0b100.
      if ((status[n] & kSpiStatusBusy) == 0) busy = static_cast<uint8_t>(busy & ~(1u << n));
    }
    if (busy != 0 && lines_.now() - start >= BusyTimeoutNs(part_.twcMaxMs)) break;
  }
  return busy;
}

}  // namespace lpt
