#include <unistd.h>

#include "cli/StandardStreams.h"

namespace lpt::cli {

bool StdoutIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

// Linux streams carry bytes as they are.
void UseBinaryStandardStreams() {}

}  // namespace lpt::cli
