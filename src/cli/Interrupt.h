#pragma once
// Ctrl-C while a chip command runs, or the end of the terminal or the
// session: the handler only raises a flag, and the command's loops look at
// it between chunks, so the socket is always powered down in order (lines
// low, then supply off) and the simulated chip and the trace are stored
// before the program ends. A second one ends the program at once, for a
// step that takes long (a ready wait of seconds).
#include <stdexcept>
#include <string>

namespace lpt::cli {

// Thrown by the loops once the flag is up.
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrupted") {}
};

// Linux: SIGINT, SIGTERM and SIGHUP (and SIGPIPE ignored, so a closed
// reader of the output cannot kill a command mid-frame). Windows: the
// console's Ctrl-C and Ctrl-Break, and its close, log-off and shut-down
// events, which hold the process while the main thread winds down.
void InstallInterruptHandler();
// While on, Ctrl-C also ends a wait for input (Linux: the interrupted read
// is not restarted), so a person can say no to a question with it.
void InterruptsBreakWaits(bool on);
bool InterruptRequested();
// Throws Interrupted when the flag is up.
void StopIfInterrupted();
// Once interrupted: the exit code (128 + the signal's number) and what it
// was, "SIGTERM" or "Ctrl-C".
int InterruptExitCode();
std::string InterruptCause();

}  // namespace lpt::cli
