// What the backend seam costs a port access: PortWrite through ActivePort
// (one indirect call) against a direct call of the same backend function.
// The backend only stores the byte, so the difference is the seam alone.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "hardware/nthard.h"

namespace {

class MemoryPort final : public lpt::PortBackend {
 public:
  __attribute__((noinline)) uint8_t Read(uint16_t port) override {
    return registers_[static_cast<uint16_t>(port - lpt::kLptBase) & 3];
  }
  __attribute__((noinline)) void Write(uint16_t port, uint8_t value) override {
    registers_[static_cast<uint16_t>(port - lpt::kLptBase) & 3] = value;
  }
  std::string Describe() const override { return "memory"; }

 private:
  volatile uint8_t registers_[4] = {};
};

void BM_PortWriteThroughActivePort(benchmark::State& state) {
  MemoryPort port;
  lpt::PortBackend* saved = lpt::ActivePort;
  lpt::ActivePort = &port;
  uint8_t value = 0;
  for (auto _ : state) {
    lpt::PortWrite(0x37A, value++);
  }
  lpt::ActivePort = saved;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortWriteThroughActivePort);

void BM_PortWriteDirectCall(benchmark::State& state) {
  MemoryPort port;
  uint8_t value = 0;
  for (auto _ : state) {
    port.MemoryPort::Write(0x37A, value++);  // qualified: no virtual dispatch
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortWriteDirectCall);

void BM_PortReadThroughActivePort(benchmark::State& state) {
  MemoryPort port;
  lpt::PortBackend* saved = lpt::ActivePort;
  lpt::ActivePort = &port;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lpt::PortRead(0x379));
  }
  lpt::ActivePort = saved;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortReadThroughActivePort);

void BM_PortReadDirectCall(benchmark::State& state) {
  MemoryPort port;
  for (auto _ : state) {
    benchmark::DoNotOptimize(port.MemoryPort::Read(0x379));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortReadDirectCall);

}  // namespace
