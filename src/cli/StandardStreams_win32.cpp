#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "cli/StandardStreams.h"

namespace lpt::cli {

// As for stderr (Terminal_win32.cpp): only a console has a console mode.
bool StdoutIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// Text mode would turn every 0x0A into 0x0D 0x0A and stop a read at 0x1A.
void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace lpt::cli
