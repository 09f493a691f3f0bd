#pragma once
// How a chip session drives the socket's lines: the reference path (the
// window's timing: fixed waits around every line change, byte writes with
// pauses, kept exactly as it is) or the fast path (the datasheet minimums at
// the port's access cost, page writes, busy polls, and writes that skip
// what the chip already holds).
#include <cstdint>
#include <optional>

namespace lpt {

enum class TimingProfile { Reference, Fast };

struct AccessProfile {
  TimingProfile timing = TimingProfile::Reference;
  // Fast: a clock half period of at least this many microseconds, for slow
  // adapters and long cables; 0 for the datasheet minimum.
  uint32_t clockUs = 0;
  // Fast, 25xx: what one WRITE may carry, for parts with larger pages than
  // the catalogue's (the stricter figure); nullopt for the catalogue's.
  std::optional<uint32_t> pageBytes;
  // Fast: write every byte, also those that already hold their value.
  bool writeAll = false;

  bool fast() const { return timing == TimingProfile::Fast; }
};

// A command that retries slower (--retry-slower) doubles the clock half
// period each time, from 1 us where the datasheet clock was used, up to
// this.
inline constexpr uint32_t kSlowestRetryClockUs = 128;

// The half period after clockUs (0: the datasheet clock), or none past the
// slowest.
inline std::optional<uint32_t> SlowerClock(uint32_t clockUs) {
  const uint32_t next = clockUs == 0 ? 1 : clockUs * 2;
  if (next > kSlowestRetryClockUs) return std::nullopt;
  return next;
}

}  // namespace lpt
