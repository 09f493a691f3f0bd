#pragma once
// The flag the platform's handler raises; shared by Interrupt.cpp and the
// platform file only. A CancelFlag is lock-free, so a signal handler (Linux)
// and the console's own thread (Windows) may both raise it.
#include "session/Cancel.h"

namespace lpt::cli {

extern CancelFlag interruptFlag;

}  // namespace lpt::cli
