#include <windows.h>

#include "sim/Clock.h"

namespace lpt::sim {

namespace {
constexpr uint64_t kNsPerSecond = 1'000'000'000;
}  // namespace

// The performance counter read directly: std::chrono::steady_clock reaches
// the same counter through the threads library's clock_gettime, which brings
// that library's timing code, and its import of GetTickCount64 (not on
// Windows XP), into the program.
uint64_t MonotonicNs() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER count{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  const uint64_t perSecond = static_cast<uint64_t>(frequency.QuadPart);
  const uint64_t ticks = static_cast<uint64_t>(count.QuadPart);
  // In two parts, so that the product cannot overflow.
  return ticks / perSecond * kNsPerSecond + ticks % perSecond * kNsPerSecond / perSecond;
}

}  // namespace lpt::sim
