// CPU cost of one line change through the line layer, against a bare port
// write through the same backend. Delays end at once (no calibration) and the
// real time source is in place, so what remains is the layer's own work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "chips/Adapter.h"
#include "hardware/DelUnit.h"
#include "hardware/FastLines.h"
#include "hardware/LineMap.h"
#include "hardware/PortBackend.h"
#include "hardware/TimeSource.h"
#include "hardware/hard.h"
#include "hardware/nthard.h"

namespace lpt {
namespace {

// Keeps the last byte written and nothing else: the cost of reaching a
// backend. Two kinds, one picked at run time, so that the compiler cannot
// inline a lone candidate into the bare loop: both loops then make the same
// indirect call that the line layer makes.
template <int Kind>
class NullPort final : public PortBackend {
 public:
  uint8_t Read(uint16_t) override { return last_; }
  void Write(uint16_t, uint8_t value) override { last_ = value; }
  std::string Describe() const override { return "null"; }

 private:
  volatile uint8_t last_ = 0;
};

// A null port as the active backend, uncalibrated delays, real time.
class NullPortInUse {
 public:
  NullPortInUse() : savedPort_(ActivePort), savedLoops_(LoopsPerMicrosecond) {
    ResetPorts();
    bool first = true;
    benchmark::DoNotOptimize(first);
    ActivePort = first ? static_cast<PortBackend*>(&first_) : &second_;
    LoopsPerMicrosecond = 0;
  }
  NullPortInUse(const NullPortInUse&) = delete;
  NullPortInUse& operator=(const NullPortInUse&) = delete;
  ~NullPortInUse() {
    ActivePort = savedPort_;
    LoopsPerMicrosecond = savedLoops_;
  }

 private:
  NullPort<1> first_;
  NullPort<2> second_;
  PortBackend* savedPort_;
  int64_t savedLoops_;
};

void BM_BarePortWrite(benchmark::State& state) {
  NullPortInUse port;
  uint8_t value = 0;
  for (auto _ : state) PortWrite(ControlPort, value++);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarePortWrite);

void BM_SetClock(benchmark::State& state) {
  NullPortInUse port;
  bool level = false;
  for (auto _ : state) {
    SetClock(level);
    level = !level;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetClock);

// Both in one run, batch against batch, so the ratio is not skewed by the
// machine's load changing between two separate benchmarks.
constexpr int kBatch = 4096;
using Steady = std::chrono::steady_clock;

void BM_LineChangeOverhead(benchmark::State& state) {
  NullPortInUse port;
  double bareNs = 0, setterNs = 0;
  bool level = false;
  uint8_t value = 0;
  for (auto _ : state) {
    const auto t0 = Steady::now();
    for (int i = 0; i < kBatch; ++i) PortWrite(ControlPort, value++);
    const auto t1 = Steady::now();
    for (int i = 0; i < kBatch; ++i) {
      SetClock(level);
      level = !level;
    }
    const auto t2 = Steady::now();
    bareNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    setterNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double changes = static_cast<double>(state.iterations()) * kBatch;
  state.counters["bare_ns"] = bareNs / changes;
  state.counters["setter_ns"] = setterNs / changes;
  state.counters["overhead_ns"] = (setterNs - bareNs) / changes;
  state.counters["ratio"] = bareNs > 0 ? setterNs / bareNs : 0;
}
BENCHMARK(BM_LineChangeOverhead)->UseManualTime();

// The fast path's line face: one change of the clock through the active
// adapter's line map, on the socket (the control register) and on a cable
// whose lines sit on the data register.
void FastLinesClock(benchmark::State& state, const char* adapterName) {
  NullPortInUse port;
  FastLines lines(1, LineMapOf(LoadAdapter(adapterName)));
  bool level = false;
  for (auto _ : state) {
    lines.Set(ProgrammerLine::Clock, level);
    level = !level;
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_FastLinesClockSocket(benchmark::State& state) {
  FastLinesClock(state, "socket");
}
void BM_FastLinesClockStk200(benchmark::State& state) {
  FastLinesClock(state, "stk200");
}
BENCHMARK(BM_FastLinesClockSocket);
BENCHMARK(BM_FastLinesClockStk200);

}  // namespace
}  // namespace lpt
