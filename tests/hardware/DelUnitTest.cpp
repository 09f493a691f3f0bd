/*
 * Checks how two tick readings become LoopsPerMicrosecond and how DelayMicroseconds then uses that
 * figure to spin, or hands the wait to a time source that keeps virtual time. A scripted source,
 * installed with SetTimeSource, supplies the ticks and records the waits. The installed source and
 * the figure are shared by all tests, so the fixture resets both after each one. A scripted source
 * has to stay alive for as long as calls can reach it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "Priority.h"
#include "hardware/DelUnit.h"
#include "hardware/TimeSource.h"

namespace lpt {
namespace {

// Hands out scripted tick counts, and with virtual set keeps a microsecond
// clock that delays advance. A read past the script throws.
class ScriptedTime final : public TimeSource {
 public:
  explicit ScriptedTime(std::vector<uint32_t> ticks, bool isVirtual = false)
      : ticks_(std::move(ticks)), virtual_(isVirtual) {}

  uint32_t TickCount() override {
    // Sampled at the first read only, which is where the measured stretch begins.
    if (next_ == 0) raisedAtStart_ = test::AtRaisedPriority();
    // Thrown before next_ moves, so further reads keep failing. With an empty script even the
    // first read throws.
    if (next_ >= ticks_.size()) throw std::runtime_error("tick count unavailable");
    return ticks_[next_++];
  }
  void Sleep(uint32_t) override {}
  bool AdvanceMicroseconds(int32_t n) override {
    // False leaves the waiting to the caller, which then has to spin; true means the wait is
    // already done.
    if (!virtual_) return false;
    microseconds_ += n;
    return true;
  }

  int64_t microseconds() const { return microseconds_; }
  bool raisedAtStart() const { return raisedAtStart_; }

 private:
  std::vector<uint32_t> ticks_;
  size_t next_ = 0;
  bool virtual_;
  int64_t microseconds_ = 0;
  bool raisedAtStart_ = false;
};

class DelUnit : public ::testing::Test {
 protected:
  void TearDown() override {
    SetTimeSource(nullptr);
    LoopsPerMicrosecond = 0;
  }
  // So large that a delay that spun instead of returning would never end.
  static constexpr int64_t kEndlessLoops = 1'000'000'000'000;
};

// The quotient is rounded to the nearest whole number, with halves going to the even side: 10000 /
// 4000 = 2.5 gives 2. Elapsed time is an unsigned 32-bit difference, so 10 - 4294967290 wraps to
// 16 and gives 625.
TEST_F(DelUnit, CalibrationDividesTenThousandByTheElapsedMilliseconds) {
  struct Case {
    uint32_t start;
    uint32_t end;
    int64_t expected;
  };
  const Case cases[] = {
      {1000, 1000, 10000},  // within one tick: counted as 1 ms
      {1000, 1001, 10000},     {1000, 1016, 625},
      {1000, 1032, 312},                             // 312.5 goes to the even neighbour
      {1000, 5000, 2},                               // 2.5
      {1000, 1800, 12},                              // 12.5
      {1000, 21000, 0},                              // 0.5
      {1000, 20999, 1},                              // 0.50003
      {1000, 1100, 100},       {0, 4294967295u, 0},  // the longest measurable time
      {4294967290u, 10, 625},                        // the tick count wrapped: 16 ms
      {4294967295u, 0, 10000},                       // wrapped by one tick
  };
  for (const Case& c : cases) {
    ScriptedTime time({c.start, c.end});
    SetTimeSource(&time);
    // A value no row expects, so a calibration that stored nothing would fail even where 0 is
    // right.
    LoopsPerMicrosecond = -1;
    CalibrateDelay();
    EXPECT_EQ(LoopsPerMicrosecond, c.expected) << c.start << " to " << c.end;
  }
}

TEST_F(DelUnit, CalibrationRunsRaisedAndEndsAtNormalPriority) {
  // Starting above normal, where that is granted, shows that calibration ends at normal priority
  // instead of restoring what it found.
  const bool raisedBefore = test::RaiseAboveNormal();
  ScriptedTime time({0, 16});
  SetTimeSource(&time);
  CalibrateDelay();
  EXPECT_EQ(LoopsPerMicrosecond, 625);
  // The system may refuse the raise, and then there is nothing to observe at the first read.
  if (test::RaiseIsGranted()) {
    EXPECT_TRUE(time.raisedAtStart());
  }
  EXPECT_TRUE(test::AtNormalPriority()) << "raised before: " << raisedBefore;
}

TEST_F(DelUnit, FailedMeasurementLeavesZeroAndNormalPriority) {
  ScriptedTime time({500});  // the second read throws
  SetTimeSource(&time);
  // A leftover figure that must be replaced by 0, not kept, when the measurement fails.
  LoopsPerMicrosecond = 77;
  CalibrateDelay();
  EXPECT_EQ(LoopsPerMicrosecond, 0);
  EXPECT_TRUE(test::AtNormalPriority());
  // With nothing measured a delay ends at once.
  SetTimeSource(nullptr);
  DelayMicroseconds(10);
}

TEST_F(DelUnit, StartUpCalibrates) {
  ScriptedTime time({100, 116});
  SetTimeSource(&time);
  DelUnitStartUp();
  EXPECT_EQ(LoopsPerMicrosecond, 625);
  DelUnitShutDown();
  EXPECT_EQ(LoopsPerMicrosecond, 625);
}

TEST_F(DelUnit, RealCalibrationGivesAUsableFigure) {
  CalibrateDelay();
  // The bounds follow from the division: 10000 is the result for 1 ms, the shortest time counted,
  // and 20 seconds or more would round to 0.
  EXPECT_GE(LoopsPerMicrosecond, 1);
  EXPECT_LE(LoopsPerMicrosecond, 10000);
  EXPECT_TRUE(test::AtNormalPriority());
}

TEST_F(DelUnit, VirtualTimeAdvancesInsteadOfSpinning) {
  ScriptedTime time({}, /*isVirtual=*/true);
  SetTimeSource(&time);
  LoopsPerMicrosecond = kEndlessLoops;
  DelayMicroseconds(10);
  EXPECT_EQ(time.microseconds(), 10);
  DelayMicroseconds(1);
  DelayMicroseconds(std::numeric_limits<int32_t>::max());
  // Widened before adding, since 11 plus the largest int32_t would overflow an int.
  EXPECT_EQ(time.microseconds(), 11 + int64_t{std::numeric_limits<int32_t>::max()});
}

TEST_F(DelUnit, RealTimeDelaySpinsOneIterationLessThanItsBound) {
  ScriptedTime realTime({});
  SetTimeSource(&realTime);
  struct Case {
    int64_t loops;
    int32_t n;
    int64_t iterations;
  };
  // The bound is loops times n, and the count stops at 0: 3 * 7 = 21 gives 20 iterations, while 0
  // * 1000 gives 0, not -1.
  const Case cases[] = {{1, 1, 0}, {1, 10, 9}, {3, 7, 20}, {0, 1000, 0}, {2000, 10, 19999}};
  for (const Case& c : cases) {
    LoopsPerMicrosecond = c.loops;
    LastDelayIterations = -1;
    DelayMicroseconds(c.n);
    EXPECT_EQ(LastDelayIterations, c.iterations) << c.loops << " loops/us, " << c.n << " us";
  }
}

TEST_F(DelUnit, NoWaitForZeroOrNegative) {
  ScriptedTime virtualTime({}, /*isVirtual=*/true);
  ScriptedTime realTime({});
  LoopsPerMicrosecond = kEndlessLoops;
  for (int32_t n : {0, -5, std::numeric_limits<int32_t>::min()}) {
    SetTimeSource(&virtualTime);
    DelayMicroseconds(n);
    EXPECT_EQ(virtualTime.microseconds(), 0) << n;  // no clock moves backwards or at all
    SetTimeSource(&realTime);
    DelayMicroseconds(n);  // would never return if it spun
    EXPECT_EQ(LastDelayIterations, 0) << n;
  }
}

}  // namespace
}  // namespace lpt
