#include "hardware/DelUnit.h"

#include <cmath>

#include "hardware/DelUnitPriority.h"
#include "hardware/TimeSource.h"

namespace lpt {

int64_t LoopsPerMicrosecond = 0;
int64_t LastDelayIterations = 0;

namespace {

constexpr int64_t kCalibrationIterations = 10'000'000;
constexpr double kCalibrationIterationsPerMs = 10'000'000.0;  // dividend: per elapsed ms
constexpr double kMicrosecondsPerMillisecond = 1000.0;
// A tick count read before and after a wrap differs by this much too little.
constexpr int64_t kTickCountWrap = int64_t{1} << 32;
// A loop that ends within one tick counts as taking a whole millisecond.
constexpr int64_t kShortestElapsedMs = 1;

// Puts the priorities back to normal however the measurement ends.
class CalibrationPriority {
 public:
  CalibrationPriority() { RaiseCalibrationPriority(); }
  CalibrationPriority(const CalibrationPriority&) = delete;
  CalibrationPriority& operator=(const CalibrationPriority&) = delete;
  ~CalibrationPriority() { RestoreNormalPriority(); }
};

}  // namespace

void CalibrateDelay() {
  CalibrationPriority priority;
  const int64_t start = static_cast<int64_t>(uint64_t{CurrentTime().TickCount()});

  // The counter lives in memory, so every iteration loads, compares, adds and
  // stores exactly as the delay loop below does, and no optimiser can drop or
  // shorten the loop.
  volatile int64_t counter = 1;
  while (counter <= kCalibrationIterations) counter = counter + 1;

  try {
    const int64_t end = static_cast<int64_t>(uint64_t{CurrentTime().TickCount()});
    int64_t elapsedMs = end - start;
    if (elapsedMs < 0) elapsedMs += kTickCountWrap;
    if (elapsedMs == 0) elapsedMs = kShortestElapsedMs;
    const double perMicrosecond =
        kCalibrationIterationsPerMs / static_cast<double>(elapsedMs) / kMicrosecondsPerMillisecond;
    // Round to nearest, a half to the even neighbour: the default mode.
    LoopsPerMicrosecond = static_cast<int64_t>(std::nearbyint(perMicrosecond));
  } catch (...) {
    // Delays then end at once rather than run for a figure never measured.
    LoopsPerMicrosecond = 0;
  }
}

void DelayMicroseconds(int32_t n) {
  LastDelayIterations = 0;
  if (n <= 0) return;
  if (CurrentTime().AdvanceMicroseconds(n)) return;
  const int64_t bound = static_cast<int64_t>(n) * LoopsPerMicrosecond;
  // Same shape as the calibration loop: the bound is compared at every
  // iteration with a counter kept in memory.
  volatile int64_t counter = 1;
  while (counter < bound) counter = counter + 1;
  LastDelayIterations = counter - 1;
}

void DelUnitStartUp() {
  CalibrateDelay();
}

// The fine timer is held only while the socket is powered (hard, FastLines);
// a program that ends with it still powered gives the timer back here.
void DelUnitShutDown() {
  ReleaseFineTimer();
}

}  // namespace lpt
