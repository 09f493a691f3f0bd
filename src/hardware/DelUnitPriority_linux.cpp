#include <sched.h>

#include "hardware/DelUnitPriority.h"

namespace lpt {

// The nearest Linux has to the real-time class with a time-critical thread:
// first-in-first-out scheduling at the top priority, for the calling thread
// (pid 0). Without the right to it the call fails and nothing changes.
void RaiseCalibrationPriority() {
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  sched_setscheduler(0, SCHED_FIFO, &param);
}

void RestoreNormalPriority() {
  sched_param param{};
  param.sched_priority = 0;
  sched_setscheduler(0, SCHED_OTHER, &param);
}

}  // namespace lpt
