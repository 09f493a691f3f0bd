#pragma once
// The scheduling changes around the delay calibration. Refusals are silent:
// the measurement then runs at whatever priority was granted.

namespace lpt {

// The process at real-time class and the thread at time-critical priority,
// or the nearest the system offers.
void RaiseCalibrationPriority();

// Normal class and normal thread priority, whatever they were before.
void RestoreNormalPriority();

}  // namespace lpt
