/*
 * Answers the priority questions from the calling thread's Linux scheduling policy.
 */
#include <sched.h>

#include "Priority.h"

namespace lpt::test {

bool AtNormalPriority() {
  return sched_getscheduler(0) == SCHED_OTHER;
}

bool AtRaisedPriority() {
  return sched_getscheduler(0) == SCHED_FIFO;
}

bool RaiseAboveNormal() {
  sched_param param{};
  // Round-robin is neither SCHED_OTHER nor SCHED_FIFO, so both checks above answer false.
  param.sched_priority = sched_get_priority_min(SCHED_RR);
  return sched_setscheduler(0, SCHED_RR, &param) == 0;
}

bool RaiseIsGranted() {
  const int policy = sched_getscheduler(0);
  sched_param saved{};
  sched_getparam(0, &saved);
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  const bool granted = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
  // Restores the caller's policy and priority, so asking changes nothing.
  sched_setscheduler(0, policy, &saved);
  return granted;
}

}  // namespace lpt::test
