#include <windows.h>

#include "cli/Terminal.h"

namespace lpt::cli {

namespace {

// _isatty is true for any character device, NUL included; only a console
// handle has a console mode.
bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

bool StderrIsTerminal() {
  return IsConsole(STD_ERROR_HANDLE);
}
bool StdinIsTerminal() {
  return IsConsole(STD_INPUT_HANDLE);
}

}  // namespace lpt::cli
