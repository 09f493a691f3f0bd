#pragma once
// Where the program's waits and its millisecond tick come from. The real
// source spins and sleeps; the simulated socket installs a virtual one, under
// which a wait advances the socket's clock at once.
#include <cstdint>

namespace lpt {

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  // Milliseconds since some start, wrapping at 2^32 (GetTickCount).
  virtual uint32_t TickCount() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  // A virtual source advances its clock by n microseconds and returns true;
  // the real one returns false, and the caller spins.
  virtual bool AdvanceMicroseconds(int32_t n) = 0;
};

TimeSource& RealTime();
// nullptr restores the real source.
void SetTimeSource(TimeSource* source);
TimeSource& CurrentTime();

// The millisecond pause of the line layer and the chip commands.
void Sleep(uint32_t milliseconds);

// While held, the real source's millisecond pauses keep close to the
// millisecond (Windows: timeBeginPeriod(1), which on older versions sets the
// timer of the whole system, so it is held only as long as needed). A hold
// while held, or a release while not, changes nothing.
void HoldFineTimer();
void ReleaseFineTimer();
bool FineTimerHeld();
// Releases the hold when it goes, however the power-down ends.
class FineTimerRelease {
 public:
  FineTimerRelease() = default;
  FineTimerRelease(const FineTimerRelease&) = delete;
  FineTimerRelease& operator=(const FineTimerRelease&) = delete;
  ~FineTimerRelease() { ReleaseFineTimer(); }
};
// The platform's part of the hold: each raise is matched by one restore.
void RaiseTimerResolution();
void RestoreTimerResolution();

}  // namespace lpt
