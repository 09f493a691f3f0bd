#include "protocols/FastMicrowire.h"

#include <algorithm>

#include "protocols/MicrowireInstructions.h"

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
constexpr uint64_t kNsPerMs = 1'000'000;

constexpr int kX16WordBits = 16;
constexpr int kBitsPerByte = 8;
constexpr uint32_t kByteMask = 0xFF;

}  // namespace

LineTiming MicrowireLineTiming() {
  return {kClockHighNs,      kClockLowNs,  kSelectSetupNs, kSelectHoldNs,
          kSelectInactiveNs, kDataSetupNs, kDataHoldNs,    kOutputValidNs};
}

MicrowirePart MicrowirePartOf(const ChipInfo& chip, int wordBits) {
  return {GeometryFor(chip, wordBits), chip.twcMaxMs, chip.teralMaxMs, chip.twralMaxMs};
}

FastMicrowire::FastMicrowire(FastLines& lines, const MicrowirePart& part, uint32_t halfPeriodUs)
    : lines_(lines),
      part_(part),
      edges_(lines, WithHalfPeriod(MicrowireLineTiming(), halfPeriodUs)) {}

void FastMicrowire::PowerUp() {
  // Every line low leaves the chip deselected; ORG is set with the supply.
  edges_.PowerUp({{kOrganisation, part_.geometry.wordBits == kX16WordBits}});
}

void FastMicrowire::PowerDown() {
  lines_.PowerDown();
}

void FastMicrowire::Start() {
  // The start bit's level goes out with select; the chip takes it at the
  // first rising edge.
  edges_.BeginFrame({{kSelect, kSelected}, {kDataOut, true}});
  edges_.Rise();
}

void FastMicrowire::Send(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) {
    edges_.FallWith(((value >> i) & 1) != 0);
    edges_.Rise();
  }
}

void FastMicrowire::SendLongOpcode(uint32_t opcode) {
  Send(opcode, kMwLongOpcodeBits);
  Send(0, part_.geometry.addressBits - kMwAddressBitsInLongOpcode);
}

void FastMicrowire::EndInstruction() {
  if (lines_.Level(kClock)) edges_.FallWith(lines_.Level(kDataOut));
  edges_.EndFrame({{kSelect, !kSelected}});
}

bool FastMicrowire::BeginRead(uint32_t word) {
  Start();
  Send(kMwReadOpcode, kMwOpcodeBits);
  Send(word, part_.geometry.addressBits);
  // The chip now drives its dummy 0; the first data clock brings the
  // word's top bit.
  return !edges_.SampleAfterRise();
}

void FastMicrowire::ReadWords(uint8_t* out, uint32_t count) {
  const int bits = part_.geometry.wordBits;
  for (uint32_t n = 0; n < count; ++n) {
    uint32_t word = 0;
    for (int i = bits - 1; i >= 0; --i) {
      edges_.FallWith(lines_.Level(kDataOut));
      edges_.Rise();
      if (edges_.SampleAfterRise()) word |= 1u << i;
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
  count.lowFromStart = !edges_.SampleAfterRise();
  if (!count.lowFromStart) {
    for (int bits = 1; bits <= mostBits; ++bits) {
      edges_.FallWith(false);
      edges_.Rise();
      if (!edges_.SampleAfterRise()) {
        count.bits = bits;
        break;
      }
    }
  }
  EndInstruction();
  return count;
}

void FastMicrowire::TakeOver(uint64_t quietNs) {
  edges_.TakeOver(quietNs, {{kSelect, !kSelected}});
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
  WaitReady(part_.twcMaxMs, WordText(word));
}

void FastMicrowire::EraseAll() {
  Start();
  SendLongOpcode(kMwEralOpcode);
  EndInstruction();
  WaitReady(part_.teralMaxMs, "after ERAL");
}

void FastMicrowire::WriteAll(uint32_t value) {
  Start();
  SendLongOpcode(kMwWralOpcode);
  Send(value, part_.geometry.wordBits);
  EndInstruction();
  WaitReady(part_.twralMaxMs, "after WRAL");
}

void FastMicrowire::WaitReady(uint32_t cycleMaxMs, const std::string& where) {
  // The cycle began when select fell; after the minimum low time, select
  // high shows ready/busy on DO. No clock moves, so no start bit can reach
  // the busy chip, and data in stays low. The poll's frame has no clock
  // edge: the hold before it ends passed with the last instruction.
  const uint64_t cycleStart = edges_.frameEndedNs();
  const uint64_t timeoutNs = BusyTimeoutNs(cycleMaxMs);
  edges_.BeginFrame({{kSelect, kSelected}, {kDataOut, false}});
  // A slower clock lengthens the engine's output-valid time: a slow line
  // settles after select as after a clock edge.
  uint64_t sampleAt =
      edges_.frameBeganNs() + std::max(kStatusValidNs, edges_.timing().outputValidNs);
  pollSamples_ = 0;
  for (;;) {
    lines_.WaitUntil(sampleAt);
    const uint64_t at = lines_.now();
    ++pollSamples_;
    if (lines_.Sample()) break;
    if (at - cycleStart >= timeoutNs) {
      edges_.EndFrame({{kSelect, !kSelected}});
      throw ChipStillBusy((at - cycleStart) / kNsPerMs, where);
    }
    sampleAt = at + kPollSpacingNs;
  }
  edges_.EndFrame({{kSelect, !kSelected}});
}

std::string FastMicrowire::WordText(uint32_t word) const {
  const uint32_t bytesPerWord = static_cast<uint32_t>(part_.geometry.wordBits / kBitsPerByte);
  return AtAddressText(word * bytesPerWord, part_.geometry.words * bytesPerWord);
}

uint8_t FastMicrowire::ReadSockets(uint8_t sockets, uint32_t word, uint32_t count,
                                   std::vector<std::vector<uint8_t>>& out) {
  const std::size_t all = lines_.sockets();
  const int bits = part_.geometry.wordBits;
  const uint32_t bytesPerWord = bits == kX16WordBits ? 2 : 1;
  out.assign(all, std::vector<uint8_t>(count * bytesPerWord));
  lines_.Target(sockets);
  Start();
  Send(kMwReadOpcode, kMwOpcodeBits);
  Send(word, part_.geometry.addressBits);
  const uint8_t answered = static_cast<uint8_t>(~edges_.SampleSocketsAfterRise() & sockets);
  std::vector<uint32_t> words(all);
  for (uint32_t w = 0; w < count; ++w) {
    std::fill(words.begin(), words.end(), 0u);
    for (int i = bits - 1; i >= 0; --i) {
      edges_.FallWith(lines_.Level(kDataOut));
      edges_.Rise();
      const uint8_t levels = edges_.SampleSocketsAfterRise();
      for (std::size_t n = 0; n < all; ++n) {
        if ((levels >> n) & 1) words[n] |= 1u << i;
      }
    }
    for (std::size_t n = 0; n < all; ++n) {
      out[n][w * bytesPerWord] = static_cast<uint8_t>(words[n] & kByteMask);
      if (bytesPerWord == 2) {
        out[n][w * bytesPerWord + 1] = static_cast<uint8_t>((words[n] >> kBitsPerByte) & kByteMask);
      }
    }
  }
  EndInstruction();
  lines_.Target(lines_.everySocket());
  return answered;
}

void FastMicrowire::StartWrite(uint8_t sockets, uint32_t word, uint32_t value) {
  lines_.Target(sockets);
  Start();
  Send(kMwWriteOpcode, kMwOpcodeBits);
  Send(word, part_.geometry.addressBits);
  Send(value, part_.geometry.wordBits);
  EndInstruction();
  lines_.Target(lines_.everySocket());
}

void FastMicrowire::StartEraseAll(uint8_t sockets) {
  lines_.Target(sockets);
  Start();
  SendLongOpcode(kMwEralOpcode);
  EndInstruction();
  lines_.Target(lines_.everySocket());
}

void FastMicrowire::StartWriteAll(uint8_t sockets, uint32_t value) {
  lines_.Target(sockets);
  Start();
  SendLongOpcode(kMwWralOpcode);
  Send(value, part_.geometry.wordBits);
  EndInstruction();
  lines_.Target(lines_.everySocket());
}

void FastMicrowire::EraseWriteEnable(uint8_t sockets, bool enabled) {
  lines_.Target(sockets);
  Start();
  SendLongOpcode(enabled ? kMwEwenOpcode : kMwEwdsOpcode);
  EndInstruction();
  lines_.Target(lines_.everySocket());
}

uint8_t FastMicrowire::WaitReadySockets(uint8_t sockets, uint32_t cycleMaxMs) {
  // As WaitReady, for several chips at once: select high for all of them,
  // each one's data-out sampled in the same read until every one is ready.
  const uint64_t cycleStart = edges_.frameEndedNs();
  const uint64_t timeoutNs = BusyTimeoutNs(cycleMaxMs);
  lines_.Target(sockets);
  edges_.BeginFrame({{kSelect, kSelected}, {kDataOut, false}});
  uint64_t sampleAt =
      edges_.frameBeganNs() + std::max(kStatusValidNs, edges_.timing().outputValidNs);
  uint8_t busy = sockets;
  for (;;) {
    lines_.WaitUntil(sampleAt);
    const uint64_t at = lines_.now();
    busy = static_cast<uint8_t>(busy & ~lines_.SampleSockets());
    if (busy == 0 || at - cycleStart >= timeoutNs) break;
    sampleAt = at + kPollSpacingNs;
  }
  edges_.EndFrame({{kSelect, !kSelected}});
  lines_.Target(lines_.everySocket());
  return busy;
}

}  // namespace lpt
