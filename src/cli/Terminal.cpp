#include "cli/Terminal.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "cli/Interrupt.h"

namespace lpt::cli {

bool AskYesNo(const std::string& question) {
  std::fprintf(stderr, "%s [y/N] ", question.c_str());
  std::fflush(stderr);
  std::string answer;
  InterruptsBreakWaits(true);
  const bool got = static_cast<bool>(std::getline(std::cin, answer));
  InterruptsBreakWaits(false);
  StopIfInterrupted();
  if (!got) return false;
  for (char& c : answer) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
  return answer == "y" || answer == "yes";
}

}  // namespace lpt::cli
