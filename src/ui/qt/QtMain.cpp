#include <cstdlib>
#include <string>
#include <vector>

#include "ui/ProgramEntry.h"
#include "ui/qt/QtToolkit.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Qt sees the program name only: every argument is the program's own.
  int qtArgc = 1;
  lpt::QtToolkit toolkit(qtArgc, argv);
  return lpt::ProgramMain(args, std::getenv("LPT_EEPROM_PORT"), std::getenv("LPT_EEPROM_CONTENT"),
                          toolkit);
}
