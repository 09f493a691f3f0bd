#pragma once
// The person's side of a chip session on the command line: the question
// asked on the terminal, the start-up report and the late failures on
// stderr, the latter after the command's own outcome.
#include "session/SessionUi.h"

namespace lpt::cli {

// One for the whole program; it keeps no state of its own.
SessionUi& TerminalUi();

}  // namespace lpt::cli
