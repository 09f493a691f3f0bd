#include "hardware/TimeSource.h"

namespace lpt {

namespace {
// The source every wait goes to; none set means the real one.
TimeSource* CurrentSource = nullptr;
}  // namespace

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
