#include "cli/TerminalUi.h"

#include <cstdio>

#include "cli/CommandRunner.h"
#include "cli/Terminal.h"

namespace lpt::cli {

namespace {

class Terminal final : public SessionUi {
 public:
  std::string WhyNoQuestion() override {
    return StdinIsTerminal() ? "" : "there is no terminal to ask (add --yes)";
  }
  bool Confirm(const std::string& question) override { return AskYesNo(question); }
  void Note(const std::string& text) override { std::fputs(text.c_str(), stderr); }
  void Warn(const std::string& message) override { ReportError("warning: " + message); }
  void Tell(const std::string& message) override { ReportError(message); }
  void ReportAfterwards(const std::string& message, int exitCode) override {
    cli::ReportAfterwards(message, exitCode);
  }
};

}  // namespace

SessionUi& TerminalUi() {
  static Terminal terminal;
  return terminal;
}

}  // namespace lpt::cli
