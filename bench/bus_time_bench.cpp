// Bus time of whole commands on the simulated socket: virtual clock, each
// register access costing what it does on a legacy port, every wait counted.
// The counters are simulated milliseconds per command beside the lower bound
// that the line framing alone gives.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chips/Catalogue.h"
#include "hardware/SimPort.h"
#include "hardware/hard.h"
#include "hardware/nthard.h"
#include "protocols/lib93.h"

namespace lpt {
namespace {

constexpr double kNsPerMs = 1e6;
// One setter: 10 us before and after its write.
constexpr double kLineChangeMs = 0.020;
constexpr double kWaitMs = 0.010;
// SPI: a bit sent is one data change, two clock changes and three waits; a
// bit received two clock changes and two waits. A frame adds select twice
// and three waits.
constexpr double kSpiBitOutMs = 3 * kLineChangeMs + 3 * kWaitMs;
constexpr double kSpiBitInMs = 2 * kLineChangeMs + 2 * kWaitMs;
constexpr double kSpiFrameMs = 2 * kLineChangeMs + 3 * kWaitMs;
constexpr double kSpiWritePauseMs = 10;
constexpr int kBytes = 256;

constexpr double kSpiReadLowerMs = kSpiFrameMs + 16 * kSpiBitOutMs + kBytes * 8 * kSpiBitInMs;
constexpr double kSpiWriteByteLowerMs =
    (kSpiFrameMs + 8 * kSpiBitOutMs) + (kSpiFrameMs + 24 * kSpiBitOutMs) + kSpiWritePauseMs;
constexpr double kSpiWriteVerifyLowerMs = kBytes * kSpiWriteByteLowerMs + kSpiReadLowerMs;
// Microwire read of 256 x16 words with 8 address bits: 8236 line changes.
constexpr double kMwReadLowerMs = 8236 * kLineChangeMs;
// ERAL then WRAL with 8 address bits and 16 data bits. Before the chip's
// self-timed cycle starts: the start (11 changes), the instruction bits (3
// each) and the two changes that end the instruction; after the chip shows
// ready: the last poll pulse and the deselect (3). The cycle itself, which
// the poll waits out, is the catalogue maximum that the model takes.
constexpr double kEraseAllLineMs = (11 + 3 * 10 + 2 + 3) * kLineChangeMs;
constexpr double kWriteAllLineMs = (11 + 3 * 26 + 2 + 3) * kLineChangeMs;
constexpr ChipInfo k93C66 = *FindChip("93C66");
constexpr double kEraseWriteAllCycleMs = k93C66.teralMaxMs + k93C66.twralMaxMs;
constexpr double kEraseWriteAllLowerMs = kEraseAllLineMs + kWriteAllLineMs + kEraseWriteAllCycleMs;

// The simulated socket for one benchmark, powered, with the trace off.
class Bus {
 public:
  explicit Bus(const std::string& chip) {
    ConfigurePorts(ParsePortChoice("sim:" + chip + ",time=virtual,access-ns=1000"));
    ActiveSimPort()->socket().trace().enabled = false;
    ControlImage = 0;
    PowerOn();
  }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
  ~Bus() { ResetPorts(); }
  uint64_t NowNs() { return ActiveSimPort()->clock().NowNs(); }
};

void Report(benchmark::State& state, double busNs, double lowerMs) {
  state.counters["bus_ms"] = busNs / kNsPerMs / static_cast<double>(state.iterations());
  state.counters["lower_bound_ms"] = lowerMs;
}

void BM_SpiRead256(benchmark::State& state) {
  Bus bus("25040");
  std::vector<uint8_t> buffer(kBytes);
  double busNs = 0;
  for (auto _ : state) {
    const uint64_t start = bus.NowNs();
    SpiRead(buffer.data(), 0, kBytes);
    busNs += static_cast<double>(bus.NowNs() - start);
  }
  Report(state, busNs, kSpiReadLowerMs);
}
BENCHMARK(BM_SpiRead256)->Unit(benchmark::kMillisecond);

void BM_SpiWriteVerify256(benchmark::State& state) {
  Bus bus("25040");
  std::vector<uint8_t> data(kBytes);
  for (int i = 0; i < kBytes; ++i) data[i] = static_cast<uint8_t>(i * 7);
  SetAuxLine(true);
  double busNs = 0;
  bool same = true;
  for (auto _ : state) {
    const uint64_t start = bus.NowNs();
    same = SpiWriteVerify(data.data(), 0, kBytes) && same;
    busNs += static_cast<double>(bus.NowNs() - start);
  }
  if (!same) state.SkipWithError("verify failed");
  Report(state, busNs, kSpiWriteVerifyLowerMs);
}
BENCHMARK(BM_SpiWriteVerify256)->Unit(benchmark::kMillisecond);

// As the Microwire commands prepare the socket: deselected, ORG high, x16.
void PrepareMicrowire() {
  SetSelect(false);
  SetAuxLine(true);
  MwAddressBits = 8;
  MwWordBits = 16;
  MwWordCount = 256;
}

void BM_MwRead256(benchmark::State& state) {
  Bus bus("93c66");
  PrepareMicrowire();
  std::vector<uint8_t> buffer(2 * kBytes);
  double busNs = 0;
  for (auto _ : state) {
    const uint64_t start = bus.NowNs();
    MwRead(0, MwWordCount, buffer.data());
    busNs += static_cast<double>(bus.NowNs() - start);
  }
  Report(state, busNs, kMwReadLowerMs);
}
BENCHMARK(BM_MwRead256)->Unit(benchmark::kMillisecond);

void BM_MwEraseAllWriteAll(benchmark::State& state) {
  Bus bus("93c66");
  PrepareMicrowire();
  MwEraseWriteEnable();
  double busNs = 0;
  for (auto _ : state) {
    const uint64_t start = bus.NowNs();
    MwEraseAll();
    MwWriteAll(0x1234);
    busNs += static_cast<double>(bus.NowNs() - start);
  }
  Report(state, busNs, kEraseWriteAllLowerMs);
  state.counters["chip_cycles_ms"] = kEraseWriteAllCycleMs;
}
BENCHMARK(BM_MwEraseAllWriteAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lpt
