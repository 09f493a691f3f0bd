#pragma once
// The program entry that both views share: the front-end options, the port
// backend, the modules in their order, the window and its message loop, and
// the modules again in the reverse order.
#include <string>
#include <vector>

#include "hardware/PortChoice.h"
#include "program/ExitCodes.h"
#include "program/Modules.h"

namespace lpt {

class TForm1;

struct FrontEndOptions {
  PortChoice port;
  std::string contentPath;
  bool help = false;
  bool version = false;
};

// args are the arguments after the program name; the environment values are
// LPT_EEPROM_PORT and LPT_EEPROM_CONTENT (nullptr when unset), which the
// options override. Throws UsageError with one line naming what was wrong.
FrontEndOptions ParseFrontEndOptions(const std::vector<std::string>& args,
                                     const char* portEnvironment, const char* contentEnvironment);
std::string GuiUsageText();

// What a toolkit brings to the entry.
class WindowToolkit {
 public:
  virtual ~WindowToolkit() = default;
  // The toolkit's own start-up, before the program's modules. Throws
  // UsageError when the toolkit cannot run here (no display).
  virtual void StartUp() = 0;
  // Creates the native window for form and shows it (which runs FormShow),
  // runs the message loop until the operator closes the window, and returns
  // only once the native window has been destroyed.
  virtual void RunWindow(TForm1& form) = 0;
  // The usage text, a bad option or a failed start, already on stdout or
  // stderr; a toolkit shows it in a box too where the program may have no
  // console to read it on.
  virtual void ShowMessage(const std::string& text, bool isError) = 0;
};

// The window's module, started after StandardModules().
Module MainModule();

// Runs the program and returns its exit code: 0 after the window closed, 2
// when port access could not be had (no window is created; the reason is
// shown in a box where the start-up chain has not shown one), 3 for a bad
// option or a toolkit that cannot start (both before any port access), 4
// when the simulated chip's image could not be stored at the end. log, when
// given, receives the module chain's entries with "window created" and
// "window destroyed" in place.
int ProgramMain(const std::vector<std::string>& args, const char* portEnvironment,
                const char* contentEnvironment, WindowToolkit& toolkit,
                std::vector<std::string>* log = nullptr);

inline constexpr const char* kLogWindowCreated = "window created";
inline constexpr const char* kLogWindowDestroyed = "window destroyed";

}  // namespace lpt
