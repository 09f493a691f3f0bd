#pragma once
// Whether the program talks to a person: the progress bar is drawn only on a
// terminal, and a confirmation is asked only where someone can answer it.
#include <string>

namespace lpt::cli {

bool StderrIsTerminal();
bool StdinIsTerminal();

// Shows the question on stderr and reads one line from stdin: true for
// "y" or "yes" in any case.
bool AskYesNo(const std::string& question);

}  // namespace lpt::cli
