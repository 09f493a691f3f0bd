#include <unistd.h>

#include "cli/Terminal.h"

namespace lpt::cli {

bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}
bool StdinIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

}  // namespace lpt::cli
