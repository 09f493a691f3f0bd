/*
 * Answers the priority questions from the Windows process class and thread priority together; both
 * must match.
 */
#include <windows.h>

#include "Priority.h"

namespace lpt::test {

bool AtNormalPriority() {
  return GetPriorityClass(GetCurrentProcess()) == NORMAL_PRIORITY_CLASS &&
         GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_NORMAL;
}

bool AtRaisedPriority() {
  // Without the right to the real-time class Windows grants the high one.
  const DWORD priorityClass = GetPriorityClass(GetCurrentProcess());
  return (priorityClass == REALTIME_PRIORITY_CLASS || priorityClass == HIGH_PRIORITY_CLASS) &&
         GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_TIME_CRITICAL;
}

bool RaiseAboveNormal() {
  // THREAD_PRIORITY_HIGHEST ranks below time-critical, so this state is neither normal nor what
  // AtRaisedPriority accepts.
  return SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS) &&
         SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
}

bool RaiseIsGranted() {
  // The high class needs no special right, and AtRaisedPriority accepts it.
  return true;
}

}  // namespace lpt::test
