/*
 * Keeps the minimum intervals between line changes by storing when the clock last rose and fell,
 * when data last moved and when a frame began and ended. An edge method waits from the stamps that
 * concern it, changes the line and stores the time of the change for later waits. PowerUp or
 * TakeOver sets the stamps first; then come BeginFrame, the clock edges and samples, and EndFrame.
 * The poll timeout and the address text for messages are worked out here too.
 */
#include "protocols/TimedEdges.h"

#include <algorithm>

#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr ProgrammerLine kClock = ProgrammerLine::Clock;
constexpr ProgrammerLine kDataOut = ProgrammerLine::DataOut;

constexpr uint64_t kNsPerUs = 1000;
constexpr uint64_t kNsPerMs = 1'000'000;
constexpr uint64_t kBusyTimeoutCycles = 5;

// Addresses in messages have at least this many hex digits, four from
// parts larger than that many can name.
constexpr int kAddressDigits = 3;
constexpr uint32_t kThreeDigitBytes = 0x1000;

}  // namespace

LineTiming WithHalfPeriod(LineTiming timing, uint32_t halfPeriodUs) {
  // Widened before multiplying, since 32 bits would overflow above 4,294,967 us. 5 us gives 5000
  // ns, and 0 leaves all three minimums in place.
  const uint64_t ns = uint64_t{halfPeriodUs} * kNsPerUs;
  timing.clockHighNs = std::max(timing.clockHighNs, ns);
  timing.clockLowNs = std::max(timing.clockLowNs, ns);
  // The output is sampled as late after the edge that moves it, so that a
  // slow line has the half period to settle too.
  timing.outputValidNs = std::max(timing.outputValidNs, ns);
  return timing;
}

uint64_t BusyTimeoutNs(uint32_t cycleMaxMs) {
  return kBusyTimeoutCycles * cycleMaxMs * kNsPerMs;
}

std::string AtAddressText(uint32_t byteAddress, uint32_t sizeBytes) {
  // A part of exactly 0x1000 bytes ends at 0xFFF and still fits three digits.
  return "at " + HexText(byteAddress, sizeBytes > kThreeDigitBytes ? 4 : kAddressDigits);
}

TimedEdges::TimedEdges(FastLines& lines, const LineTiming& timing)
    : lines_(lines), timing_(timing) {}

void TimedEdges::Restart(uint64_t atNs) {
  riseNs_ = fallNs_ = dataNs_ = frameBeganNs_ = frameEndedNs_ = atNs;
  edgeInFrame_ = false;
}

void TimedEdges::PowerUp(std::initializer_list<LineLevel> idle) {
  Restart(lines_.PowerUp(idle));
}

void TimedEdges::TakeOver(uint64_t quietNs, std::initializer_list<LineLevel> rest) {
  lines_.WaitSince(lines_.now(), quietNs);
  Restart(lines_.now());
  lines_.Change(rest);
}

bool TimedEdges::MovesData(std::initializer_list<LineLevel> levels) const {
  return std::any_of(levels.begin(), levels.end(), [&](const LineLevel& change) {
    return change.line == kDataOut && lines_.Level(kDataOut) != change.level;
  });
}

void TimedEdges::WaitFrameGap() {
  lines_.WaitSince(frameEndedNs_, timing_.selectInactiveNs);
}

void TimedEdges::BeginFrame(std::initializer_list<LineLevel> levels) {
  WaitFrameGap();
  // Asked before the write, while the line still has its old level to compare with.
  const bool dataChanges = MovesData(levels);
  frameBeganNs_ = lines_.Change(levels);
  // An unmoved data line keeps its older stamp, so Rise does not wait a fresh setup time for it.
  if (dataChanges) dataNs_ = frameBeganNs_;
  edgeInFrame_ = false;
}

void TimedEdges::EndFrame(std::initializer_list<LineLevel> levels) {
  // The last clock edge may be of either direction, so the hold counts from the later stamp.
  lines_.WaitSince(std::max(riseNs_, fallNs_), timing_.selectHoldNs);
  frameEndedNs_ = lines_.Change(levels);
}

// Called for both directions because a frame may start with a rise or a fall. BeginFrame clears
// the flag, so later edges of the frame skip the wait.
void TimedEdges::FirstEdgeSetup() {
  if (!edgeInFrame_) lines_.WaitSince(frameBeganNs_, timing_.selectSetupNs);
  edgeInFrame_ = true;
}

void TimedEdges::Rise() {
  lines_.WaitSince(fallNs_, timing_.clockLowNs);
  lines_.WaitSince(dataNs_, timing_.dataSetupNs);
  FirstEdgeSetup();
  riseNs_ = lines_.Set(kClock, true);
}

void TimedEdges::Fall() {
  lines_.WaitSince(riseNs_, timing_.clockHighNs);
  FirstEdgeSetup();
  fallNs_ = lines_.Set(kClock, false);
}

void TimedEdges::FallWith(bool nextBit) {
  lines_.WaitSince(riseNs_, timing_.clockHighNs);
  FirstEdgeSetup();
  const bool dataChanges = lines_.Level(kDataOut) != nextBit;
  // The old bit must stay steady for the hold time after the rising edge; when the next bit is the
  // same, the line does not move and no wait is needed.
  if (dataChanges) lines_.WaitSince(riseNs_, timing_.dataHoldNs);
  fallNs_ = lines_.Change({{kClock, false}, {kDataOut, nextBit}});
  if (dataChanges) dataNs_ = fallNs_;
}

void TimedEdges::SetData(bool level) {
  if (lines_.Level(kDataOut) == level) return;
  lines_.WaitSince(riseNs_, timing_.dataHoldNs);
  dataNs_ = lines_.Set(kDataOut, level);
}

bool TimedEdges::SampleAfterRise() {
  lines_.WaitSince(riseNs_, timing_.outputValidNs);
  return lines_.Sample();
}

bool TimedEdges::SampleAfterFall() {
  lines_.WaitSince(fallNs_, timing_.outputValidNs);
  return lines_.Sample();
}

uint8_t TimedEdges::SampleSocketsAfterRise() {
  lines_.WaitSince(riseNs_, timing_.outputValidNs);
  return lines_.SampleSockets();
}

uint8_t TimedEdges::SampleSocketsAfterFall() {
  lines_.WaitSince(fallNs_, timing_.outputValidNs);
  return lines_.SampleSockets();
}

}  // namespace lpt
