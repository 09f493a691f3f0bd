#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/ProgramEntry.h"
#include "ui/win32/Win32Toolkit.h"

// The arguments come in the ANSI code page, the one the file functions take.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  lpt::Win32Toolkit toolkit(GetModuleHandleW(nullptr));
  return lpt::ProgramMain(args, std::getenv("LPT_EEPROM_PORT"), std::getenv("LPT_EEPROM_CONTENT"),
                          toolkit);
}
