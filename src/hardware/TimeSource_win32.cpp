#include <windows.h>

#include "hardware/TimeSource.h"

namespace lpt {

namespace {

class RealTimeSource final : public TimeSource {
 public:
  uint32_t TickCount() override { return GetTickCount(); }
  void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
  bool AdvanceMicroseconds(int32_t) override { return false; }
};

// Constant-initialised, so it is ready before any start-up code runs.
constinit RealTimeSource RealSource;

}  // namespace

TimeSource& RealTime() {
  return RealSource;
}

}  // namespace lpt
