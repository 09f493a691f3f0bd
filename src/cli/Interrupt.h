#pragma once
// Ctrl-C while a chip command runs: the handler only raises a flag, and the
// command's loops look at it between chunks, so the socket is always powered
// down in order (lines low, then supply off) before the program ends.
#include <stdexcept>

namespace lpt::cli {

// Thrown by the loops once the flag is up.
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrupted") {}
};

// SIGINT on Linux, the console's Ctrl-C and Ctrl-Break on Windows.
void InstallInterruptHandler();
// While on, Ctrl-C also ends a wait for input (Linux: the interrupted read
// is not restarted), so a person can say no to a question with it.
void InterruptsBreakWaits(bool on);
bool InterruptRequested();
// Throws Interrupted when the flag is up.
void StopIfInterrupted();

}  // namespace lpt::cli
