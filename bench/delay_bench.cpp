// The real length of the line layer's one delay, DelayMicroseconds(10), after
// the start-up calibration against the real tick count.
#include <benchmark/benchmark.h>

#include "hardware/DelUnit.h"
#include "hardware/TimeSource.h"

namespace {

void CalibrateOnRealTime(const benchmark::State&) {
  lpt::SetTimeSource(nullptr);
  lpt::CalibrateDelay();
}

void BM_DelayMicroseconds10(benchmark::State& state) {
  for (auto _ : state) lpt::DelayMicroseconds(10);
  state.counters["LoopsPerMicrosecond"] = static_cast<double>(lpt::LoopsPerMicrosecond);
}
BENCHMARK(BM_DelayMicroseconds10)
    ->Setup(CalibrateOnRealTime)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The calibration itself: 10,000,000 iterations at raised priority.
void BM_CalibrateDelay(benchmark::State& state) {
  lpt::SetTimeSource(nullptr);
  for (auto _ : state) lpt::CalibrateDelay();
  state.counters["LoopsPerMicrosecond"] = static_cast<double>(lpt::LoopsPerMicrosecond);
}
BENCHMARK(BM_CalibrateDelay)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
