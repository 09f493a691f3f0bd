#include "hardware/FastLines.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "hardware/TimeSource.h"
#include "hardware/nthard.h"

namespace lpt {

namespace {

constexpr uint16_t kControlPort = PortAddress(PortRegister::Control);
constexpr uint16_t kStatusPort = PortAddress(PortRegister::Status);
constexpr uint16_t kSupplyPort = PortAddress(PortRegister::Data);
// Waits read the data register: an access like any other, but no sample of
// the chip's output (a status read while the output is still moving would
// be one, to a timing check as to a logic analyser). The port is timed on
// the same register.
constexpr uint16_t kPaddingPort = kSupplyPort;

constexpr uint64_t kNsPerUs = 1000;

// The port drives its lines low within one access and the cable settles in
// well under a microsecond; the margin keeps any input from being high at
// an unpowered chip.
constexpr uint64_t kLinesLowBeforeSupplyNs = 100 * kNsPerUs;
// The datasheets allow the first instruction 1 ms after the supply reaches
// its minimum; the extra 100 us cover the socket supply's own rise from the
// data lines into its decoupling.
constexpr uint64_t kSupplySettleNs = 1100 * kNsPerUs;
// Inputs low before the supply falls, so that the chip is never fed through
// an input's clamp diode while its supply goes away; every cycle has been
// waited out by then.
constexpr uint64_t kLinesLowBeforeOffNs = 100 * kNsPerUs;

// Port timing: several short runs, so that one run slowed by the system is
// outvoted, and the fastest taken at three quarters, so that an access
// quicker than the run's average still waits what it is counted as.
constexpr int kTimingRuns = 16;
constexpr int kTimingReadsPerRun = 256;
constexpr uint64_t kTimingShareNumerator = 3;
constexpr uint64_t kTimingShareDenominator = 4;

}  // namespace

uint64_t MeasureAccessNs() {
  using Clock = std::chrono::steady_clock;
  uint64_t fastestNs = UINT64_MAX;
  for (int run = 0; run < kTimingRuns; ++run) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kTimingReadsPerRun; ++i) PortRead(kPaddingPort);
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    fastestNs = std::min(fastestNs, static_cast<uint64_t>(elapsed.count()));
  }
  const uint64_t perAccess =
      fastestNs * kTimingShareNumerator / (kTimingShareDenominator * uint64_t{kTimingReadsPerRun});
  return std::max<uint64_t>(perAccess, 1);
}

uint64_t PortAccessNs() {
  if (const std::optional<uint64_t> declared = ActivePort->AccessCostNs()) return *declared;
  return MeasureAccessNs();
}

std::string PortAccessText() {
  const std::optional<uint64_t> declared = ActivePort->AccessCostNs();
  const uint64_t ns = declared ? *declared : MeasureAccessNs();
  char text[96];
  std::snprintf(text, sizeof text, "%llu ns per access (%s)", static_cast<unsigned long long>(ns),
                declared ? "declared by the backend" : "measured");
  return text;
}

ChipStillBusy::ChipStillBusy(uint64_t waitedMs, const std::string& where)
    : std::runtime_error("chip still busy after " + std::to_string(waitedMs) + " ms " + where) {}

FastLines::FastLines(uint64_t accessNs, const LineMap& map)
    : map_(map),
      accessNs_(accessNs),
      image_(map.restControl),
      dataImage_(map.restData),
      targets_(everySocket()) {}

const LineWiring& FastLines::DataInOf(std::size_t socket) const {
  // One socket: the map's own line, whichever position it was made for.
  return map_.sockets > 1 ? map_.dataIns[socket] : map_.of(ProgrammerLine::DataIn);
}

void FastLines::Target(uint8_t sockets) {
  targets_ = static_cast<uint8_t>(sockets & everySocket());
  firstTarget_ = 0;
  while (firstTarget_ + 1 < map_.sockets && (targets_ & (1u << firstTarget_)) == 0) ++firstTarget_;
}

uint8_t FastLines::SampleSockets() {
  const uint8_t status = PortRead(kStatusPort);
  nowNs_ += accessNs_;
  uint8_t levels = 0;
  for (std::size_t n = 0; n < map_.sockets; ++n) {
    if (LevelIn(DataInOf(n), status)) levels = static_cast<uint8_t>(levels | (1u << n));
  }
  return levels;
}

void FastLines::WriteControl(uint8_t image) {
  image_ = image;
  controlWritten_ = true;
  PortWrite(kControlPort, image_);
  nowNs_ += accessNs_;
}

void FastLines::WriteData(uint8_t image) {
  dataImage_ = image;
  dataWritten_ = true;
  PortWrite(kSupplyPort, dataImage_);
  nowNs_ += accessNs_;
}

uint64_t FastLines::Change(std::initializer_list<LineLevel> levels) {
  uint8_t control = image_;
  uint8_t data = dataImage_;
  auto put = [&](const LineWiring& wiring, bool level) {
    uint8_t& image = wiring.reg == PortRegister::Data ? data : control;
    image = WithLevel(wiring, image, level);
  };
  for (const LineLevel& change : levels) {
    if (change.line == ProgrammerLine::Select && map_.sockets > 1) {
      for (std::size_t n = 0; n < map_.sockets; ++n) {
        if ((targets_ & (1u << n)) != 0) put(map_.selects[n], change.level);
      }
      continue;
    }
    put(map_.of(change.line), change.level);
  }
  // Lines on both registers change in two writes: the time returned is the
  // later one's, so that every wait counted from it holds for both.
  uint64_t at = nowNs_;
  if (data != dataImage_) {
    WriteData(data);
    if (control != image_) at = nowNs_;
  }
  if (control != image_) WriteControl(control);
  return at;
}

bool FastLines::Level(ProgrammerLine line) const {
  const LineWiring& wiring = line == ProgrammerLine::Select && map_.sockets > 1
                                 ? map_.selects[firstTarget_]
                                 : map_.of(line);
  return LevelIn(wiring, wiring.reg == PortRegister::Data ? dataImage_ : image_);
}

bool FastLines::Sample() {
  const bool level = LevelIn(DataInOf(firstTarget_), PortRead(kStatusPort));
  nowNs_ += accessNs_;
  return level;
}

void FastLines::WaitUntil(uint64_t atNs) {
  if (atNs <= nowNs_) return;
  const uint64_t gap = atNs - nowNs_;
  if (accessNs_ > 0) {
    // Reads change no line: each one is a wait of one access.
    const uint64_t reads = (gap + accessNs_ - 1) / accessNs_;
    for (uint64_t i = 0; i < reads; ++i) PortRead(kPaddingPort);
    nowNs_ += reads * accessNs_;
    return;
  }
  // No access to count on: the clock itself, in whole microseconds. Under
  // virtual time it simply moves; in real time the spin on the steady clock
  // never ends early, as a loop calibrated against the tick could.
  const uint64_t us = std::min<uint64_t>((gap + kNsPerUs - 1) / kNsPerUs, INT32_MAX);
  if (!CurrentTime().AdvanceMicroseconds(static_cast<int32_t>(us))) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::microseconds(us);
    while (Clock::now() < end) {
    }
  }
  nowNs_ += us * kNsPerUs;
}

void FastLines::WriteRest(std::initializer_list<LineLevel> idle) {
  uint8_t data = static_cast<uint8_t>(map_.restData | (dataImage_ & map_.supplyMask));
  uint8_t control = map_.restControl;
  for (const LineLevel& change : idle) {
    const bool gang = change.line == ProgrammerLine::Select && map_.sockets > 1;
    for (std::size_t n = 0; n < (gang ? map_.sockets : 1); ++n) {
      const LineWiring& wiring = gang ? map_.selects[n] : map_.of(change.line);
      uint8_t& image = wiring.reg == PortRegister::Data ? data : control;
      image = WithLevel(wiring, image, change.level);
    }
  }
  if (map_.linesOnData) WriteData(data);
  WriteControl(control);
}

uint64_t FastLines::WriteSupply(bool on) {
  const uint64_t at = nowNs_;
  // An external supply is the board's: the waits stay, nothing is written.
  if (map_.supplyMask == 0) return at;
  const uint8_t others = map_.linesOnData ? static_cast<uint8_t>(dataImage_ & ~map_.supplyMask) : 0;
  WriteData(static_cast<uint8_t>(others | (on ? map_.supplyMask : 0)));
  return at;
}

LineImages FastLines::Images() const {
  LineImages images;
  if (dataWritten_) images.data = dataImage_;
  if (controlWritten_) images.control = image_;
  return images;
}

// The write-cycle pauses of a powered socket keep to the millisecond; the
// timer goes back to the system's own with the supply.
uint64_t FastLines::PowerUp(std::initializer_list<LineLevel> idle) {
  HoldFineTimer();
  const uint64_t low = nowNs_;
  // A board that powers the chip itself has it awake already: its lines
  // go to rest with the family's idle levels in the same writes (the data
  // register's first), so that a 25xx is deselected before its clock moves.
  if (map_.supplyMask == 0) {
    WriteRest(idle);
  } else {
    WriteRest();
  }
  WaitSince(low, kLinesLowBeforeSupplyNs);
  const uint64_t supplied = WriteSupply(true);
  const uint64_t idleAt = Change(idle);
  WaitSince(supplied, kSupplySettleNs);
  return idleAt;
}

void FastLines::PowerDown() {
  const FineTimerRelease release;
  const uint64_t low = nowNs_;
  WriteRest();
  WaitSince(low, kLinesLowBeforeOffNs);
  WriteSupply(false);
}

}  // namespace lpt
