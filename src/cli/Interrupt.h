#pragma once
// Ctrl-C while a chip command runs, or the end of the terminal or the
// session: the handler only raises the cancel flag that the chip operations
// look at between chunks, so the socket is always powered down in order
// (lines low, then supply off) and the simulated chip and the trace are
// stored before the program ends. A second one ends the program at once,
// for a step that takes long (a ready wait of seconds).
#include <string>

#include "session/Cancel.h"

namespace lpt::cli {

// Linux: SIGINT, SIGTERM and SIGHUP (and SIGPIPE ignored, so a closed
// reader of the output cannot kill a command mid-frame). Windows: the
// console's Ctrl-C and Ctrl-Break, and its close, log-off and shut-down
// events, which hold the process while the main thread winds down.
void InstallInterruptHandler();
// While on, Ctrl-C also ends a wait for input (Linux: the interrupted read
// is not restarted), so a person can say no to a question with it.
void InterruptsBreakWaits(bool on);
// The flag Ctrl-C raises, for the chip operations.
const CancelFlag& InterruptFlag();
// Throws Cancelled when Ctrl-C was pressed.
void StopIfInterrupted();
// Once interrupted: the exit code (128 + the signal's number) and what it
// was, "SIGTERM" or "Ctrl-C".
int InterruptExitCode();
std::string InterruptCause();

}  // namespace lpt::cli
