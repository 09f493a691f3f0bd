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
  // A sleep is never shorter than asked; Windows' tick moves in steps of up
  // to 16 ms, so allow one step less.
  EXPECT_GE(elapsed, 34u);
  EXPECT_LT(elapsed, 10'000u);  // milliseconds, not microseconds
}

}  // namespace
}  // namespace lpt
