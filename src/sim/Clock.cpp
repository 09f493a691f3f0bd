#include "sim/Clock.h"

namespace lpt::sim {

Clock::Clock(Mode mode) : mode_(mode), start_(std::chrono::steady_clock::now()) {}

uint64_t Clock::NowNs() const {
  if (mode_ == Mode::Virtual) return virtualNs_;
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

void Clock::AdvanceNs(uint64_t ns) {
  if (mode_ == Mode::Virtual) virtualNs_ += ns;
}

}  // namespace lpt::sim
