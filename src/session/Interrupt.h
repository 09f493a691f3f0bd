#pragma once
// Ctrl-C, a kill, or the end of the terminal or the session, for every front
// end: the handler only raises the cancel flag that the chip operations look
// at between chunks, and wakes a window's event loop, which then closes the
// window as the operator's own close does. So the socket is always powered
// down in order (lines low, then supply off) and the simulated chip and the
// trace are stored before the program ends. A second one ends the program at
// once, for a step that takes long (a ready wait of seconds).
#include <string>

#include "session/Cancel.h"

namespace lpt {

// program names the program in the line a second interrupt prints.
// Linux: SIGINT, SIGTERM and SIGHUP (and SIGPIPE ignored, so a closed
// reader of the output cannot kill a command mid-frame). Windows: the
// console's Ctrl-C and Ctrl-Break, and its close, log-off and shut-down
// events, which hold the process while the main thread winds down.
void InstallInterruptHandler(const char* program);
// While on, Ctrl-C also ends a wait for input (Linux: the interrupted read
// is not restarted), so a person can say no to a question with it.
void InterruptsBreakWaits(bool on);
// The flag an interrupt raises, for the chip operations.
const CancelFlag& InterruptFlag();
// Throws Cancelled once interrupted.
void StopIfInterrupted();
// Once interrupted: the exit code (128 + the signal's number) and what it
// was, "SIGTERM" or "Ctrl-C".
int InterruptExitCode();
std::string InterruptCause();
// "interrupted by SIGTERM; the socket was powered down": what a window
// program says on stderr once it has closed for an interrupt.
std::string InterruptReport();

// What must be done before the process may end, for an end that cannot
// wait for the main thread to get there (Windows: a window's WM_ENDSESSION,
// after which the system may end the process at once): the program entry
// sets it (its modules shut down) while its window runs, nullptr clears it.
// WindDownNow runs it, if set, on the calling thread.
void SetWindDown(void (*windDown)(void* context), void* context);
void WindDownNow();

#if defined(_WIN32)
// Called on the thread that took the event, once the flag is up: a window
// posts itself its close there (PostMessage may be called from any thread).
void SetInterruptWake(void (*wake)());
// The window's own end of the session (WM_ENDSESSION, which a program with
// windows gets in place of the console's log-off and shut-down events):
// raises the flag as those events would, naming cause.
void RaiseInterrupt(const char* cause);
#else
// Readable once interrupted: the handler writes a byte into a pipe (safe in
// a signal handler), for a window's event loop to watch; -1 before
// InstallInterruptHandler.
int InterruptWakeFd();
#endif

}  // namespace lpt
