#include <time.h>

#include <cerrno>

#include "hardware/TimeSource.h"

namespace lpt {

namespace {

constexpr uint64_t kMillisecondsPerSecond = 1000;
constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;

class RealTimeSource final : public TimeSource {
 public:
  uint32_t TickCount() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * kMillisecondsPerSecond +
                        static_cast<uint64_t>(now.tv_nsec) / kNanosecondsPerMillisecond;
    // Wraps at 2^32 like the Windows tick count.
    return static_cast<uint32_t>(ms);
  }

  void Sleep(uint32_t milliseconds) override {
    timespec left{
        static_cast<time_t>(milliseconds / kMillisecondsPerSecond),
        static_cast<long>(milliseconds % kMillisecondsPerSecond * kNanosecondsPerMillisecond)};
    // A signal cuts the sleep short; sleep out the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  bool AdvanceMicroseconds(int32_t) override { return false; }
};

// Constant-initialised, so it is ready before any start-up code runs.
constinit RealTimeSource RealSource;

}  // namespace

TimeSource& RealTime() {
  return RealSource;
}

// nanosleep keeps to the microsecond already.
void RaiseTimerResolution() {}
void RestoreTimerResolution() {}

}  // namespace lpt
