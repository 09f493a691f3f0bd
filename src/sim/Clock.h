#pragma once
// The simulated socket's clock: virtual for tests (waits advance it at once),
// real when a person runs the program on the simulated socket.
#include <cstdint>

namespace lpt::sim {

class Clock {
 public:
  enum class Mode { Virtual, Real };
  explicit Clock(Mode mode = Mode::Virtual);
  Mode mode() const { return mode_; }
  // Nanoseconds since the clock was made.
  uint64_t NowNs() const;
  // Virtual mode only; a real clock ignores it.
  void AdvanceNs(uint64_t ns);

 private:
  Mode mode_;
  uint64_t virtualNs_ = 0;
  uint64_t startNs_ = 0;
};

// The system's monotonic clock, in nanoseconds from some start; one file per
// platform.
uint64_t MonotonicNs();

}  // namespace lpt::sim
