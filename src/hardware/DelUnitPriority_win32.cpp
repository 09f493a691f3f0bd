#include <windows.h>

#include "hardware/DelUnitPriority.h"

namespace lpt {

namespace {

// PROCESS_ALL_ACCESS as the pre-Vista headers define it.
constexpr DWORD kProcessAllAccess = 0x1F0FFF;

void SetOwnPriorityClass(DWORD priorityClass) {
  const HANDLE process = OpenProcess(kProcessAllAccess, FALSE, GetCurrentProcessId());
  SetPriorityClass(process, priorityClass);
  CloseHandle(process);
}

}  // namespace

void RaiseCalibrationPriority() {
  SetOwnPriorityClass(REALTIME_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}

void RestoreNormalPriority() {
  SetOwnPriorityClass(NORMAL_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

}  // namespace lpt
