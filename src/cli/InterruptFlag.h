#pragma once
// The flag the platform's handler raises; shared by Interrupt.cpp and the
// platform file only. Lock-free, so a signal handler (Linux) and the
// console's own thread (Windows) may both set it.
#include <atomic>

namespace lpt::cli {

static_assert(std::atomic<bool>::is_always_lock_free);
extern std::atomic<bool> interruptFlag;

}  // namespace lpt::cli
