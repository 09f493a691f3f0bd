#pragma once
// A 64-bit millisecond count for Windows XP, whose kernel32 has no
// GetTickCount64: the 32-bit GetTickCount, which wraps every 49.7 days, with
// its wraps counted.
#include <cstdint>

namespace lpt {

// The count for a new 32-bit reading, given the count of the one before
// (0 before the first): a reading below the last one's low half has wrapped.
constexpr uint64_t WidenTick(uint32_t tick, uint64_t last) {
  uint64_t wraps = last >> 32;
  if (tick < static_cast<uint32_t>(last)) ++wraps;
  return (wraps << 32) | tick;
}

#if defined(_WIN32)
// GetTickCount widened so, for any thread; what GetTickCount64 gives where
// kernel32 lacks it.
uint64_t WidenedTickCount();
#endif

}  // namespace lpt
