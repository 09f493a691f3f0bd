#pragma once
// The process exit codes of every program (the window, the command-line tool
// and the test programs that stand in for them), as the README lists them.
namespace lpt {

inline constexpr int kExitOk = 0;
// write, verify, erase or fill read back something other than was meant.
inline constexpr int kExitVerifyMismatch = 1;
// No port access at start-up (or the driver library would not load), or the
// port stopped answering during a command.
inline constexpr int kExitNoPortAccess = 2;
// A bad option, argument or input file content; nothing was touched.
inline constexpr int kExitUsage = 3;
// A file could not be read or written.
inline constexpr int kExitFileError = 4;
// The socket did not answer as the chosen part: no chip, a data-out line
// stuck low or high, a part with another address width, or a chip that
// never finished a programming cycle. The check before a command stops it
// before anything is written.
inline constexpr int kExitChipCheck = 5;
// Stopped by Ctrl-C after the socket was powered down, as shells report
// SIGINT (128 + 2); other signals give 128 + their number (129 SIGHUP, 143
// SIGTERM).
inline constexpr int kExitInterrupted = 130;

}  // namespace lpt
