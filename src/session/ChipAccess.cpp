#include "session/ChipAccess.h"

#include <algorithm>

#include "hardware/TimeSource.h"
#include "hardware/hard.h"
#include "protocols/lib93.h"

namespace lpt {

namespace {

// Chunks are small enough for the progress to move and for a cancel to act within
// a fraction of a second: 32 bytes read take about 20 ms, 16 bytes written
// about 200 ms, one 93xx word written about 8 ms.
constexpr uint32_t kSpiReadChunkBytes = 32;
constexpr uint32_t kSpiWriteChunkBytes = 16;
constexpr uint32_t kMwReadChunkWords = 32;
constexpr uint8_t kNoBlockProtection = 0x00;
// 25xx status register: busy, write enable latch, and bits 4..6, which an
// idle chip reads as 0.
constexpr uint8_t kStatusBusy = 0x01;
constexpr uint8_t kStatusWel = 0x02;
constexpr uint8_t kStatusIdleZeros = 0x70;
constexpr const char* kCheckTheSocket =
    "check that the chip sits in the socket, the right way round, and that the socket has power";

// After a programming instruction a chip shows busy on DO for milliseconds,
// then ready; a chip that never finishes, or a DO held low, never does.
// (That a chip answers at all the session has checked before the command.)
void CheckMicrowireCycle(const ChipPlan& plan, const std::string& what) {
  if (!MwReadyAtEnd) {
    throw ChipNotAnswering(ChipLabel(plan) + " did not finish its " + what +
                           ": DO still showed busy after " + std::to_string(MwReadyPolls) +
                           " polls (a faulty chip, or the data line held low)");
  }
}

// The geometry of the organisation, select low (the 93xx selects on high,
// and the power-up leaves select high), ORG high for 16-bit words.
void PrepareMicrowire(const ChipPlan& plan) {
  const MicrowireGeometry geometry = GeometryFor(plan.chip, plan.wordBits);
  MwAddressBits = geometry.addressBits;
  MwWordBits = geometry.wordBits;
  MwWordCount = static_cast<int32_t>(geometry.words);
  SetSelect(false);
  SetAuxLine(plan.wordBits == 16);
}

// The address width of the part: one byte (A8 in the instruction) or two.
void PrepareSpi(const ChipPlan& plan) {
  SpiAddressBytes = plan.chip.spiAddressBytes;
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at, uint32_t bytesPerWord) {
  return bytesPerWord == 2 ? bytes[at] | (uint32_t{bytes[at + 1]} << 8) : bytes[at];
}

std::vector<uint8_t> ReadSpi(const ChipPlan& plan, Progress& progress, const CancelFlag& cancel) {
  PrepareSpi(plan);
  std::vector<uint8_t> bytes(plan.length);
  for (uint32_t done = 0; done < plan.length;) {
    cancel.StopIfRaised();
    const uint32_t count = std::min(kSpiReadChunkBytes, plan.length - done);
    SpiRead(bytes.data() + done, static_cast<int32_t>(plan.offset + done),
            static_cast<int32_t>(count));
    done += count;
    progress.Advance(count);
  }
  return bytes;
}

std::vector<uint8_t> ReadMicrowire(const ChipPlan& plan, Progress& progress,
                                   const CancelFlag& cancel) {
  PrepareMicrowire(plan);
  const uint32_t step = plan.bytesPerWord();
  const uint32_t words = plan.length / step;
  std::vector<uint8_t> bytes(plan.length);
  for (uint32_t done = 0; done < words;) {
    cancel.StopIfRaised();
    const uint32_t count = std::min(kMwReadChunkWords, words - done);
    MwRead(plan.offset / step + done, static_cast<int32_t>(count), bytes.data() + done * step);
    done += count;
    progress.Advance(count * step);
  }
  return bytes;
}

// An interrupted write skips the tail: the power-down that follows puts
// every line low, which write-protects a 25xx and ends a 93xx's EWEN.
void WriteSpi(const ChipPlan& plan, const std::vector<uint8_t>& bytes, Progress& progress,
              const CancelFlag& cancel) {
  PrepareSpi(plan);
  SetAuxLine(true);  // WP high: the chip accepts writes
  // Block protection (non-volatile BP1:BP0) would make the chip drop the
  // writes silently, so it is cleared first.
  SpiWriteStatus(kNoBlockProtection);
  for (uint32_t done = 0; done < plan.length;) {
    cancel.StopIfRaised();
    const uint32_t count = std::min(kSpiWriteChunkBytes, plan.length - done);
    SpiWriteBlock(bytes.data() + done, static_cast<int32_t>(plan.offset + done),
                  static_cast<int32_t>(count));
    done += count;
    progress.Advance(count);
  }
  SpiWriteDisable();
  SetAuxLine(false);
}

void WriteMicrowire(const ChipPlan& plan, const std::vector<uint8_t>& bytes, Progress& progress,
                    const CancelFlag& cancel) {
  PrepareMicrowire(plan);
  const uint32_t step = plan.bytesPerWord();
  MwEraseWriteEnable();
  for (uint32_t at = 0; at < plan.length; at += step) {
    cancel.StopIfRaised();
    const uint32_t address = (plan.offset + at) / step;
    MwWrite(address, static_cast<int32_t>(WordAt(bytes, at, step)));
    CheckMicrowireCycle(plan, "write of word " + HexText(address));
    // The chip shows ready/busy on DO only until it takes a new start bit,
    // and MwWrite's poll clocks with DI high, so the chip takes one at the
    // poll's first pulse and the poll may end while the write still runs.
    // Waiting out the datasheet's write-cycle maximum keeps the next
    // instruction from reaching a busy chip.
    Sleep(plan.chip.twcMaxMs);
    progress.Advance(step);
  }
  MwEraseWriteDisable();
}

}  // namespace

bool SpiAnswersWriteEnable(uint8_t status) {
  return (status & (kStatusIdleZeros | kStatusWel | kStatusBusy)) == kStatusWel;
}

ChipNotAnswering SpiNotAnswering(const ChipPlan& plan, uint8_t status) {
  return ChipNotAnswering("no chip answers in the socket: after write enable, " + ChipLabel(plan) +
                          "'s status register read " + HexText(status, 2) +
                          " where a chip reads 0x02 (idle, write enabled); " + kCheckTheSocket);
}

ChipNotAnswering MicrowireReadyAtOnce(const ChipPlan& plan, const std::string& what) {
  return ChipNotAnswering("no chip answers in the socket: " + ChipLabel(plan) +
                          " showed ready at once after its " + what +
                          ", where a chip is busy for milliseconds; " + kCheckTheSocket);
}

std::vector<uint8_t> ReadChip(const ChipPlan& plan, Progress& progress, const CancelFlag& cancel) {
  return plan.microwire() ? ReadMicrowire(plan, progress, cancel) : ReadSpi(plan, progress, cancel);
}

void WriteChip(const ChipPlan& plan, const std::vector<uint8_t>& bytes, Progress& progress,
               const CancelFlag& cancel) {
  if (plan.microwire()) {
    WriteMicrowire(plan, bytes, progress, cancel);
  } else {
    WriteSpi(plan, bytes, progress, cancel);
  }
}

std::vector<uint8_t> FilledImage(const ChipPlan& plan, uint32_t value) {
  std::vector<uint8_t> bytes(plan.length);
  for (size_t at = 0; at < bytes.size(); at += plan.bytesPerWord()) {
    bytes[at] = static_cast<uint8_t>(value);
    if (plan.bytesPerWord() == 2) bytes[at + 1] = static_cast<uint8_t>(value >> 8);
  }
  return bytes;
}

void EraseChip(const ChipPlan& plan, Progress& progress, const CancelFlag& cancel) {
  if (!plan.microwire()) {
    WriteSpi(plan, FilledImage(plan, kErasedByte), progress, cancel);
    return;
  }
  PrepareMicrowire(plan);
  MwEraseWriteEnable();
  MwEraseAll();  // its ready poll clocks with DI low, so it sees the chip's real state
  CheckMicrowireCycle(plan, "erase");
  MwEraseWriteDisable();
  progress.Advance(plan.length);
}

void FillChip(const ChipPlan& plan, uint32_t value, Progress& progress, const CancelFlag& cancel) {
  if (!plan.microwire()) {
    WriteSpi(plan, FilledImage(plan, value), progress, cancel);
    return;
  }
  PrepareMicrowire(plan);
  MwEraseWriteEnable();
  // Erasing first, as the window does, gives the same result whether or not
  // a part's WRAL erases by itself.
  MwEraseAll();
  CheckMicrowireCycle(plan, "erase");
  MwWriteAll(value);
  CheckMicrowireCycle(plan, "write of every word");
  MwEraseWriteDisable();
  progress.Advance(plan.length);
}

uint8_t ReadStatusRegister() {
  return SpiReadStatus();
}

Mismatch Compare(const ChipPlan& plan, const std::vector<uint8_t>& expected,
                 const std::vector<uint8_t>& actual, const std::vector<bool>& only) {
  Mismatch mismatch;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!only.empty() && !only[i]) continue;
    ++mismatch.compared;
    const uint8_t got = i < actual.size() ? actual[i] : 0;
    mismatch.bits.Add(plan.offset + static_cast<uint32_t>(i), expected[i], got);
    if (got != expected[i]) {
      mismatch.bytes.push_back({plan.offset + static_cast<uint32_t>(i), expected[i], got});
    }
  }
  return mismatch;
}

Mismatch VerifyChip(const ChipPlan& plan, const std::vector<uint8_t>& expected, Progress& progress,
                    const CancelFlag& cancel) {
  return Compare(plan, expected, ReadChip(plan, progress, cancel));
}

std::string MismatchText(const ChipPlan& plan, const Mismatch& mismatch) {
  const ByteMismatch& first = mismatch.bytes.front();
  std::string text = "verify failed: " + std::to_string(mismatch.count()) + " of " +
                     std::to_string(mismatch.compared) + " bytes differ; first at " +
                     HexText(first.address, 3);
  if (plan.wordBits == 16) {
    text += " (word " + HexText(first.address / 2, 3) +
            (first.address % 2 == 0 ? ", low byte)" : ", high byte)");
  }
  text += ": expected " + HexText(first.expected, 2) + ", read " + HexText(first.got, 2);
  if (mismatch.bits.any()) text += "; " + mismatch.bits.Text();
  return text;
}

}  // namespace lpt
