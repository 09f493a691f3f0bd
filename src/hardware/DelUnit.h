#pragma once
// Busy-wait microsecond delay, calibrated once at start-up against the
// millisecond tick.
#include <cstdint>

namespace lpt {

// Iterations of the counting loop per microsecond: 0 before calibration
// (every delay ends at once), then 0..10000.
extern int64_t LoopsPerMicrosecond;

// Times 10,000,000 iterations at real-time priority against
// CurrentTime().TickCount() and sets LoopsPerMicrosecond.
void CalibrateDelay();

// Spins n * LoopsPerMicrosecond - 1 iterations; under a virtual time source
// advances its clock by n microseconds instead.
void DelayMicroseconds(int32_t n);
// Iterations that the last call of DelayMicroseconds made: 0 when it did not
// spin. One store per delay, so the loop's count can be checked.
extern int64_t LastDelayIterations;

void DelUnitStartUp();
void DelUnitShutDown();

}  // namespace lpt
