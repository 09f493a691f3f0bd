#include "sim/Clock.h"

namespace lpt::sim {

Clock::Clock(Mode mode) : mode_(mode), startNs_(MonotonicNs()) {}

uint64_t Clock::NowNs() const {
  if (mode_ == Mode::Virtual) return virtualNs_;
  return MonotonicNs() - startNs_;
}

void Clock::AdvanceNs(uint64_t ns) {
  if (mode_ == Mode::Virtual) virtualNs_ += ns;
}

}  // namespace lpt::sim
