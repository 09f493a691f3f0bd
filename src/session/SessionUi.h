#pragma once
// What a chip session needs from the person's side: a question before a
// change on a real port, the start-up details asked for, and the failures
// found while the session winds down. The command line answers on the
// terminal; a window would use its dialogs and its log.
#include <string>

namespace lpt {

class SessionUi {
 public:
  virtual ~SessionUi() = default;
  // Empty when a person can be asked; else why not ("there is no terminal to
  // ask (add --yes)"). Known before any port access.
  virtual std::string WhyNoQuestion() = 0;
  // "About to write 512 bytes to the 25040 on ... Continue?": true to go on.
  virtual bool Confirm(const std::string& question) = 0;
  // The port start-up report, when the details were asked for.
  virtual void Note(const std::string& text) = 0;
  // Something the person should know that does not stop the command (a
  // failed check overridden by force): a line of its own.
  virtual void Warn(const std::string& message) { Note("warning: " + message + "\n"); }
  // Something the person should know that went as it should (the
  // simulated socket made its image file): a line of its own.
  virtual void Tell(const std::string& message) { Note(message + "\n"); }
  // A failure found while the session winds down (powering down, storing
  // the simulated chip, writing the trace): shown after the operation's own
  // outcome, which ends with exitCode unless it fails already.
  virtual void ReportAfterwards(const std::string& message, int exitCode) = 0;
};

}  // namespace lpt
