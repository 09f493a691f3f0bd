#include <gtest/gtest.h>

#include "hardware/TimeSource.h"

namespace lpt {
namespace {

class CountingTime final : public TimeSource {
 public:
  uint32_t TickCount() override { return ms_; }
  void Sleep(uint32_t milliseconds) override { ms_ += milliseconds; }
  bool AdvanceMicroseconds(int32_t) override { return true; }

 private:
  uint32_t ms_ = 0;
};

TEST(TimeSource, SleepGoesToTheCurrentSource) {
  CountingTime time;
  SetTimeSource(&time);
  EXPECT_EQ(&CurrentTime(), &time);
  Sleep(5);
  Sleep(250);
  EXPECT_EQ(time.TickCount(), 255u);
  SetTimeSource(nullptr);
  EXPECT_EQ(&CurrentTime(), &RealTime());
  Sleep(0);
  EXPECT_EQ(time.TickCount(), 255u);
}

TEST(TimeSource, RealSourceSleepsInMillisecondsAndNeverAdvances) {
  TimeSource& real = RealTime();
  EXPECT_FALSE(real.AdvanceMicroseconds(10));
  const uint32_t before = real.TickCount();
  real.Sleep(50);
  const uint32_t elapsed = real.TickCount() - before;
  // Windows may end a sleep up to one timer period (16 ms by default) early.
  EXPECT_GE(elapsed, 34u);
  EXPECT_LT(elapsed, 10'000u);  // milliseconds, not microseconds
}

// The delay calibration times a loop of a few milliseconds against this
// tick, so it must count single milliseconds: a tick that moves in 16-ms
// steps (GetTickCount, on Windows and under Wine) reads the same loop as 0 or
// 16 ms, and every delay then runs 8 times too long or half as long.
TEST(TimeSource, RealTickCountsSingleMilliseconds) {
  TimeSource& real = RealTime();
  const uint32_t start = real.TickCount();
  uint32_t last = start;
  int changes = 0;
  while (last - start < 40) {
    const uint32_t now = real.TickCount();
    if (now != last) ++changes;
    last = now;
  }
  // About 40 changes; a busy machine may take the processor away for a few
  // milliseconds at a time (9 were seen under a full build), a 16-ms tick
  // makes at most 3.
  EXPECT_GE(changes, 6);
}

}  // namespace
}  // namespace lpt
