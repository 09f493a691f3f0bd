#pragma once
// Ctrl-C while a chip command runs: the handler only raises the cancel flag
// that the chip operations look at between chunks, so the socket is always
// powered down in order (lines low, then supply off) before the program
// ends.
#include "session/Cancel.h"

namespace lpt::cli {

// SIGINT on Linux, the console's Ctrl-C and Ctrl-Break on Windows.
void InstallInterruptHandler();
// While on, Ctrl-C also ends a wait for input (Linux: the interrupted read
// is not restarted), so a person can say no to a question with it.
void InterruptsBreakWaits(bool on);
// The flag Ctrl-C raises, for the chip operations.
const CancelFlag& InterruptFlag();
// Throws Cancelled when Ctrl-C was pressed.
void StopIfInterrupted();

}  // namespace lpt::cli
