// The threads runtime (winpthreads) imports GetTickCount64 for its timed
// waits, and Windows XP's kernel32 has no such function: a program with the
// import would not even start there. This file defines the import slot that
// the runtime calls through, so the linker takes no import from kernel32.
// The slot's function calls the system's GetTickCount64 where there is one,
// and widens GetTickCount otherwise.
#include <windows.h>

#include "program/TickCount64.h"

namespace lpt {

namespace {

using TickCount64Function = ULONGLONG(WINAPI*)();

// Readings and wraps, kept under a spin lock so that the readings reach
// WidenTick in order. Plain data, ready before any start-up code runs.
volatile LONG widening = 0;
uint64_t lastCount = 0;

// Found on the first call: kernel32's own GetTickCount64, or none (XP).
TickCount64Function systemFunction = nullptr;
bool lookedUp = false;

TickCount64Function SystemTickCount64() {
  if (!__atomic_load_n(&lookedUp, __ATOMIC_ACQUIRE)) {
    // Two threads may both look: they find the same address.
    const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64");
    __atomic_store_n(&systemFunction,
                     reinterpret_cast<TickCount64Function>(reinterpret_cast<void*>(found)),
                     __ATOMIC_RELAXED);
    __atomic_store_n(&lookedUp, true, __ATOMIC_RELEASE);
  }
  return __atomic_load_n(&systemFunction, __ATOMIC_RELAXED);
}

ULONGLONG WINAPI TickCount64() {
  if (TickCount64Function system = SystemTickCount64()) return system();
  return WidenedTickCount();
}

}  // namespace

uint64_t WidenedTickCount() {
  while (InterlockedExchange(&widening, 1) != 0) Sleep(0);
  lastCount = WidenTick(GetTickCount(), lastCount);
  const uint64_t count = lastCount;
  InterlockedExchange(&widening, 0);
  return count;
}

}  // namespace lpt

// The import slot itself: the name the linker would otherwise fill from
// kernel32's import library.
#if defined(__x86_64__)
#define LPT_TICKCOUNT64_SLOT "__imp_GetTickCount64"
#else
#define LPT_TICKCOUNT64_SLOT "__imp__GetTickCount64@0"
#endif
extern "C" {
ULONGLONG(WINAPI* lptTickCount64Slot)() __asm__(LPT_TICKCOUNT64_SLOT) = lpt::TickCount64;
}
