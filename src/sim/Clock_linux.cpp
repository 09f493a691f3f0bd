#include <time.h>

#include "sim/Clock.h"

namespace lpt::sim {

namespace {
constexpr uint64_t kNsPerSecond = 1'000'000'000;
}  // namespace

uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * kNsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace lpt::sim
