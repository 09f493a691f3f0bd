#include "cli/Summary.h"

#include "cli/CommandRunner.h"
#include "cli/ProgressBar.h"

namespace lpt::cli {

std::string TookText() {
  // Appended, not "(" + ...: g++ 12 warns about the operator+ form (-Wrestrict).
  std::string text = "(";
  text += SecondsText(CommandSeconds());
  text += ")";
  return text;
}

std::string SkippedText(uint64_t skipped) {
  if (skipped == 0) return "";
  return ": " + std::to_string(skipped) + " of them already held their values and were skipped";
}

}  // namespace lpt::cli
