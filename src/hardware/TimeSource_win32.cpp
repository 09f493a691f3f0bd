#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include "hardware/TimeSource.h"

namespace lpt {

namespace {

constexpr uint64_t kMillisecondsPerSecond = 1000;
// The finest period the multimedia timer offers.
constexpr UINT kTimerPeriodMs = 1;

class RealTimeSource final : public TimeSource {
 public:
  // From the performance counter, not GetTickCount: that tick moves in steps
  // of 10 to 16 ms (also under Wine), which is longer than the whole delay
  // calibration takes on a current processor, so the calibration would read
  // 0 or 16 ms for the same loop. The counter is there from Windows 2000 on.
  uint32_t TickCount() override {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER count{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    const uint64_t perSecond = static_cast<uint64_t>(frequency.QuadPart);
    const uint64_t ticks = static_cast<uint64_t>(count.QuadPart);
    // In two parts, so that the product cannot overflow.
    const uint64_t ms = ticks / perSecond * kMillisecondsPerSecond +
                        ticks % perSecond * kMillisecondsPerSecond / perSecond;
    // Wraps at 2^32 like the Windows tick count.
    return static_cast<uint32_t>(ms);
  }
  void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
  bool AdvanceMicroseconds(int32_t) override { return false; }
};

// Constant-initialised, so it is ready before any start-up code runs.
constinit RealTimeSource RealSource;

}  // namespace

TimeSource& RealTime() {
  return RealSource;
}

// Windows wakes a Sleep at its timer's next interrupt, every 15.6 ms by
// default, so each 10-ms write-cycle pause would take 15.6 ms.
void RaiseTimerResolution() {
  timeBeginPeriod(kTimerPeriodMs);
}

void RestoreTimerResolution() {
  timeEndPeriod(kTimerPeriodMs);
}

}  // namespace lpt
