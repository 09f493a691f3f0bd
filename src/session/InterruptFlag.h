#pragma once
// The flag the platform's handler raises, and what raised it; shared by
// Interrupt.cpp and the platform file only. Lock-free, so a signal handler
// (Linux) and the console's own thread (Windows) may both set them.
#include <atomic>
#include <string>

#include "session/Cancel.h"

namespace lpt {

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);
extern CancelFlag interruptFlag;
// Set before the flag: the exit code and the name of what interrupted.
extern std::atomic<int> interruptExitCode;
extern std::atomic<const char*> interruptCause;

// "PROGRAM: interrupted again; ending at once, ...", made when the handler
// is installed, so that the handler itself only writes it.
void SetAgainLine(const char* program);
const std::string& AgainLine();

}  // namespace lpt
