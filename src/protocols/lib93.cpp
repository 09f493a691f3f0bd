#include "protocols/lib93.h"

#include <cstdint>
#include <string>

#include "hardware/hard.h"
#include "protocols/MicrowireInstructions.h"
#include "support/BitUnit.h"
#include "support/RunErrors.h"

namespace lpt {

int32_t MwAddressBits = 6;
int32_t MwWordBits = 16;
int32_t MwWordCount = 256;
int32_t MwReadyPolls = 0;
bool MwReadyAtEnd = false;

namespace {

// Clocks before select rises: the chip ignores them, they settle its input.
constexpr int32_t kMwDummyClocks = 2;
// Clock pulses that end EWEN (deselected) and EWDS (still selected, data
// low, so they also clock in EWDS's don't-care address bits).
constexpr int32_t kMwTrailingClocks = 32;

// Words narrower than this are stored as one byte each, wider ones as two.
constexpr int32_t kMwTwoByteWordBits = 10;
constexpr uint32_t kMwByteMask = 0xFF;
constexpr int kBitsPerByte = 8;

void CheckBitCount(const char* field, int32_t count) {
  if (count > kMwMaxBitCount) {
    throw RangeError(std::string(field) + " of " + std::to_string(count) +
                     " bits exceeds the limit of " + std::to_string(kMwMaxBitCount));
  }
}

// An address width too negative to take the two opcode bits from is an
// overflow, and so a range check error rather than a wrapped count.
int32_t FillerBits() {
  const int64_t bits = int64_t{MwAddressBits} - kMwAddressBitsInLongOpcode;
  if (bits < INT32_MIN) throw RangeError("address bits " + std::to_string(MwAddressBits));
  return static_cast<int32_t>(bits);
}

void ClockPulse() {
  SetClock(true);
  SetClock(false);
}

// After a programming instruction: end it with select low, then select the
// chip again and clock until it shows ready (or the limit runs out). The
// sample comes before each pulse, so the last pass also ends with a pulse.
void ProgrammingTail(bool dataLevelDuringPoll) {
  SetClock(false);
  SetSelect(false);
  ClockPulse();
  SetDataOut(dataLevelDuringPoll);
  SetSelect(true);
  int32_t polls = 0;
  bool ready = false;
  do {
    ready = ReadDataIn();
    ClockPulse();
    ++polls;
  } while (!ready && polls < kMwReadyPollLimit);
  MwReadyPolls = polls;
  MwReadyAtEnd = ready;
  SetSelect(false);
}

}  // namespace

void MwClockPulses(int32_t n) {
  for (int32_t i = 0; i < n; ++i) ClockPulse();
}

void MwStart() {
  SetClock(false);
  SetSelect(false);
  SetDataOut(false);
  MwClockPulses(kMwDummyClocks);
  SetSelect(true);
  SetDataOut(true);
  ClockPulse();
}

void MwSendBits(uint32_t value, int32_t count) {
  CheckBitCount("field", count);
  for (int64_t i = int64_t{count} - 1; i >= 0; --i) {
    SetClock(false);
    SetDataOut(LongBit(static_cast<uint8_t>(i), value));
    SetClock(true);
  }
}

void MwRead(uint32_t address, int32_t count, uint8_t* buffer) {
  CheckBitCount("address", MwAddressBits);
  if (count > 0) CheckBitCount("word", MwWordBits);
  MwStart();
  MwSendBits(kMwReadOpcode, kMwOpcodeBits);
  MwSendBits(address, MwAddressBits);
  // Raised while the clock is still high after the last address bit, so the
  // chip never sees it as data; it stays high for the whole data phase.
  SetDataOut(true);
  const bool twoBytes = MwWordBits >= kMwTwoByteWordBits;
  uint8_t* element = buffer;
  for (int32_t n = 0; n < count; ++n) {
    uint32_t word = 0;
    for (int64_t i = int64_t{MwWordBits} - 1; i >= 0; --i) {
      SetClock(false);
      SetClock(true);
      SetLongBit(static_cast<uint8_t>(i), word, ReadDataIn());
    }
    *element++ = static_cast<uint8_t>(word & kMwByteMask);
    if (twoBytes) *element++ = static_cast<uint8_t>((word >> kBitsPerByte) & kMwByteMask);
  }
  SetClock(false);
  SetSelect(false);
}

void MwEraseWriteEnable() {
  CheckBitCount("address filler", FillerBits());
  MwStart();
  MwSendBits(kMwEwenOpcode, kMwLongOpcodeBits);
  MwSendBits(0, FillerBits());
  SetClock(false);
  SetDataOut(false);
  SetSelect(false);
  MwClockPulses(kMwTrailingClocks);
  // Both already low: the closing that EWDS shares, where it is the deselect.
  SetClock(false);
  SetSelect(false);
}

void MwEraseWriteDisable() {
  MwStart();
  MwSendBits(kMwEwdsOpcode, kMwLongOpcodeBits);
  SetClock(false);
  SetDataOut(false);
  MwClockPulses(kMwTrailingClocks);
  // The pulses leave the clock low already; the falling select ends EWDS.
  SetClock(false);
  SetSelect(false);
}

void MwEraseAll() {
  CheckBitCount("address filler", FillerBits());
  MwStart();
  MwSendBits(kMwEralOpcode, kMwLongOpcodeBits);
  MwSendBits(0, FillerBits());
  ProgrammingTail(false);
}

void MwWriteAll(uint32_t value) {
  CheckBitCount("address filler", FillerBits());
  CheckBitCount("word", MwWordBits);
  MwStart();
  MwSendBits(kMwWralOpcode, kMwLongOpcodeBits);
  MwSendBits(0, FillerBits());
  MwSendBits(value, MwWordBits);
  ProgrammingTail(false);
}

void MwWrite(uint32_t address, int32_t value) {
  if (value < 0) {
    throw RangeError("word value " + std::to_string(value) + " is negative");
  }
  CheckBitCount("address", MwAddressBits);
  CheckBitCount("word", MwWordBits);
  MwStart();
  MwSendBits(kMwWriteOpcode, kMwOpcodeBits);
  MwSendBits(address, MwAddressBits);
  MwSendBits(static_cast<uint32_t>(value), MwWordBits);
  ProgrammingTail(true);
}

void lib93StartUp() {}
void lib93ShutDown() {}

}  // namespace lpt
