#include "protocols/FastMicrowire.h"

#include <algorithm>

#include "protocols/MicrowireInstructions.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr ProgrammerLine kSelect = ProgrammerLine::Select;
constexpr ProgrammerLine kClock = ProgrammerLine::Clock;
constexpr ProgrammerLine kDataOut = ProgrammerLine::DataOut;
constexpr ProgrammerLine kOrganisation = ProgrammerLine::Aux;
// Select is active high on the 93-series.
constexpr bool kSelected = true;

// Datasheet minimums at 4.5 to 5.5 V, conservative across makers.
constexpr uint64_t kClockHighNs = 500;
constexpr uint64_t kClockLowNs = 500;
constexpr uint64_t kSelectSetupNs = 100;
constexpr uint64_t kSelectHoldNs = 100;
constexpr uint64_t kSelectInactiveNs = 250;  // also before select rises for the ready poll
constexpr uint64_t kDataSetupNs = 100;
constexpr uint64_t kDataHoldNs = 100;
constexpr uint64_t kOutputValidNs = 500;  // DO valid after SK rises
constexpr uint64_t kStatusValidNs = 500;  // ready/busy valid on DO after select rises

// A busy chip is sampled at most once a microsecond: its cycle takes
// milliseconds, and with an access cost of 0 the clock must move between
// two samples.
constexpr uint64_t kPollSpacingNs = 1000;
// A cycle that has not ended after this many datasheet maxima is a chip
// that will not end it (or no chip that answers as one).
constexpr uint64_t kBusyTimeoutCycles = 5;
constexpr uint64_t kNsPerMs = 1'000'000;

constexpr int kX16WordBits = 16;
constexpr int kBitsPerByte = 8;
constexpr uint32_t kByteMask = 0xFF;
// Addresses in messages have at least this many hex digits, as elsewhere.
constexpr int kAddressDigits = 3;
constexpr uint32_t kThreeDigitBytes = 0x1000;

}  // namespace

LineTiming MicrowireLineTiming() {
  return {kClockHighNs,      kClockLowNs,  kSelectSetupNs, kSelectHoldNs,
          kSelectInactiveNs, kDataSetupNs, kDataHoldNs,    kOutputValidNs};
}

MicrowirePart MicrowirePartOf(const ChipInfo& chip, int wordBits) {
  return {GeometryFor(chip, wordBits), chip.twcMaxMs, chip.teralMaxMs, chip.twralMaxMs};
}

FastMicrowire::FastMicrowire(FastLines& lines, const MicrowirePart& part, uint32_t halfPeriodUs)
    : lines_(lines), part_(part), timing_(WithHalfPeriod(MicrowireLineTiming(), halfPeriodUs)) {}

void FastMicrowire::PowerUp() {
  // Every line low leaves the chip deselected; ORG is set with the supply.
  deselectNs_ = lines_.PowerUp({{kOrganisation, part_.geometry.wordBits == kX16WordBits}});
  riseNs_ = fallNs_ = dataNs_ = selectNs_ = deselectNs_;
  edgeInFrame_ = false;
}

void FastMicrowire::PowerDown() {
  lines_.PowerDown();
}

void FastMicrowire::Rise() {
  lines_.WaitSince(fallNs_, timing_.clockLowNs);
  lines_.WaitSince(dataNs_, timing_.dataSetupNs);
  if (!edgeInFrame_) lines_.WaitSince(selectNs_, timing_.selectSetupNs);
  riseNs_ = lines_.Set(kClock, true);
  edgeInFrame_ = true;
}

void FastMicrowire::FallWith(bool nextBit) {
  // The chip took the last bit at the rising edge, so the next one may go
  // out with the falling edge, once the hold time has passed.
  lines_.WaitSince(riseNs_, timing_.clockHighNs);
  const bool dataChanges = lines_.Level(kDataOut) != nextBit;
  if (dataChanges) lines_.WaitSince(riseNs_, timing_.dataHoldNs);
  fallNs_ = lines_.Change({{kClock, false}, {kDataOut, nextBit}});
  if (dataChanges) dataNs_ = fallNs_;
}

void FastMicrowire::Start() {
  lines_.WaitSince(deselectNs_, timing_.selectInactiveNs);
  const bool dataChanges = !lines_.Level(kDataOut);
  // The start bit's level goes out with select; the chip takes it at the
  // first rising edge.
  selectNs_ = lines_.Change({{kSelect, kSelected}, {kDataOut, true}});
  if (dataChanges) dataNs_ = selectNs_;
  edgeInFrame_ = false;
  Rise();
}

void FastMicrowire::Send(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) {
    FallWith(((value >> i) & 1) != 0);
    Rise();
  }
}

void FastMicrowire::SendLongOpcode(uint32_t opcode) {
  Send(opcode, kMwLongOpcodeBits);
  Send(0, part_.geometry.addressBits - kMwAddressBitsInLongOpcode);
}

void FastMicrowire::EndInstruction() {
  if (lines_.Level(kClock)) FallWith(lines_.Level(kDataOut));
  lines_.WaitSince(std::max(riseNs_, fallNs_), timing_.selectHoldNs);
  deselectNs_ = lines_.Set(kSelect, !kSelected);
}

bool FastMicrowire::BeginRead(uint32_t word) {
  Start();
  Send(kMwReadOpcode, kMwOpcodeBits);
  Send(word, part_.geometry.addressBits);
  // The chip now drives its dummy 0; the first data clock brings the
  // word's top bit.
  lines_.WaitSince(riseNs_, timing_.outputValidNs);
  return !lines_.Sample();
}

void FastMicrowire::ReadWords(uint8_t* out, uint32_t count) {
  const int bits = part_.geometry.wordBits;
  for (uint32_t n = 0; n < count; ++n) {
    uint32_t word = 0;
    for (int i = bits - 1; i >= 0; --i) {
      FallWith(lines_.Level(kDataOut));
      Rise();
      lines_.WaitSince(riseNs_, timing_.outputValidNs);
      if (lines_.Sample()) word |= 1u << i;
    }
    *out++ = static_cast<uint8_t>(word & kByteMask);
    if (bits == kX16WordBits) *out++ = static_cast<uint8_t>((word >> kBitsPerByte) & kByteMask);
  }
}

void FastMicrowire::Read(uint32_t word, uint8_t* out, uint32_t count) {
  BeginRead(word);
  ReadWords(out, count);
  EndRead();
}

void FastMicrowire::SetOrganisation(bool high) {
  lines_.Set(kOrganisation, high);
}

AddressBitsCount FastMicrowire::CountAddressBits(int mostBits) {
  AddressBitsCount count;
  Start();
  Send(kMwReadOpcode, kMwOpcodeBits);
  // Clock high after the opcode: a chip's data-out still floats here.
  lines_.WaitSince(riseNs_, timing_.outputValidNs);
  count.lowFromStart = !lines_.Sample();
  if (!count.lowFromStart) {
    for (int bits = 1; bits <= mostBits; ++bits) {
      FallWith(false);
      Rise();
      lines_.WaitSince(riseNs_, timing_.outputValidNs);
      if (!lines_.Sample()) {
        count.bits = bits;
        break;
      }
    }
  }
  EndInstruction();
  return count;
}

void FastMicrowire::TakeOver(uint64_t quietNs) {
  lines_.WaitSince(lines_.now(), quietNs);
  const uint64_t now = lines_.now();
  riseNs_ = fallNs_ = dataNs_ = selectNs_ = deselectNs_ = now;
  if (lines_.Level(kSelect) == kSelected) deselectNs_ = lines_.Set(kSelect, !kSelected);
  edgeInFrame_ = false;
}

void FastMicrowire::EraseWriteEnable() {
  Start();
  SendLongOpcode(kMwEwenOpcode);
  EndInstruction();
}

void FastMicrowire::EraseWriteDisable() {
  Start();
  SendLongOpcode(kMwEwdsOpcode);
  EndInstruction();
}

void FastMicrowire::Write(uint32_t word, uint32_t value) {
  Start();
  Send(kMwWriteOpcode, kMwOpcodeBits);
  Send(word, part_.geometry.addressBits);
  Send(value, part_.geometry.wordBits);
  EndInstruction();
  WaitReady(writeTimeoutNs(), WordText(word));
}

void FastMicrowire::EraseAll() {
  Start();
  SendLongOpcode(kMwEralOpcode);
  EndInstruction();
  WaitReady(eraseAllTimeoutNs(), "after ERAL");
}

void FastMicrowire::WriteAll(uint32_t value) {
  Start();
  SendLongOpcode(kMwWralOpcode);
  Send(value, part_.geometry.wordBits);
  EndInstruction();
  WaitReady(writeAllTimeoutNs(), "after WRAL");
}

uint64_t FastMicrowire::writeTimeoutNs() const {
  return kBusyTimeoutCycles * part_.twcMaxMs * kNsPerMs;
}
uint64_t FastMicrowire::eraseAllTimeoutNs() const {
  return kBusyTimeoutCycles * part_.teralMaxMs * kNsPerMs;
}
uint64_t FastMicrowire::writeAllTimeoutNs() const {
  return kBusyTimeoutCycles * part_.twralMaxMs * kNsPerMs;
}

void FastMicrowire::WaitReady(uint64_t timeoutNs, const std::string& where) {
  // The cycle began when select fell; after the minimum low time, select
  // high shows ready/busy on DO. No clock moves, so no start bit can reach
  // the busy chip, and data in stays low.
  const uint64_t cycleStart = deselectNs_;
  lines_.WaitSince(deselectNs_, timing_.selectInactiveNs);
  selectNs_ = lines_.Change({{kSelect, kSelected}, {kDataOut, false}});
  dataNs_ = selectNs_;
  edgeInFrame_ = false;
  uint64_t sampleAt = selectNs_ + kStatusValidNs;
  pollSamples_ = 0;
  for (;;) {
    lines_.WaitUntil(sampleAt);
    const uint64_t at = lines_.now();
    ++pollSamples_;
    if (lines_.Sample()) break;
    if (at - cycleStart >= timeoutNs) {
      deselectNs_ = lines_.Set(kSelect, !kSelected);
      throw ChipStillBusy((at - cycleStart) / kNsPerMs, where);
    }
    sampleAt = at + kPollSpacingNs;
  }
  deselectNs_ = lines_.Set(kSelect, !kSelected);
}

std::string FastMicrowire::WordText(uint32_t word) const {
  const uint32_t bytesPerWord = static_cast<uint32_t>(part_.geometry.wordBits / kBitsPerByte);
  const uint32_t size = part_.geometry.words * bytesPerWord;
  return "at " + HexText(word * bytesPerWord, size > kThreeDigitBytes ? 4 : kAddressDigits);
}

}  // namespace lpt
