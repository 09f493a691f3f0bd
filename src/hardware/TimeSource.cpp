#include "hardware/TimeSource.h"

#include <atomic>

namespace lpt {

namespace {
// The source every wait goes to; none set means the real one.
TimeSource* CurrentSource = nullptr;
// The workbench's worker holds it while the window's thread may ask.
std::atomic<bool> FineTimerIsHeld{false};
}  // namespace

void HoldFineTimer() {
  if (!FineTimerIsHeld.exchange(true)) RaiseTimerResolution();
}

void ReleaseFineTimer() {
  if (FineTimerIsHeld.exchange(false)) RestoreTimerResolution();
}

bool FineTimerHeld() {
  return FineTimerIsHeld.load();
}

void SetTimeSource(TimeSource* source) {
  CurrentSource = source;
}

TimeSource& CurrentTime() {
  return CurrentSource != nullptr ? *CurrentSource : RealTime();
}

void Sleep(uint32_t milliseconds) {
  CurrentTime().Sleep(milliseconds);
}

}  // namespace lpt
