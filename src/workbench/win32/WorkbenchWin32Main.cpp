// lpt-eeprom-workbench.exe: the Win32 window over the workbench presenter.
//   lpt-eeprom-workbench [--port PORT [--base BASE]] [-c CHIP [--org 8|16]]
//                        [--read] [--settings FILE] [IMAGE]
//   lpt-eeprom-workbench --help | --version
// A bad option, or a part or port given here that does not exist, ends the
// program with a box and exit code 3 before the window opens. The console's
// Ctrl-C or close, and the session's end, close the window as its own close
// does.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "program/ExitCodes.h"
#include "program/Version.h"
#include "session/Interrupt.h"
#include "support/RunErrors.h"
#include "win32kit/WideText.h"
#include "workbench/WorkbenchOptions.h"
#include "workbench/win32/Win32WorkbenchWindow.h"

namespace {

using lpt::workbench::kWorkbenchProgram;

constexpr const wchar_t* kProgram = L"lpt-eeprom-workbench";

// The window an interrupt closes, from the console's own thread.
std::atomic<HWND> interruptTarget{nullptr};

// On stdout or stderr where the program was started with them, and in a box:
// a program started from the desktop has no console to read them on.
void Say(const std::string& text, bool isError) {
  std::fputs(text.c_str(), isError ? stderr : stdout);
  MessageBoxW(nullptr, lpt::WideFromMessage(text).c_str(), kProgram,
              MB_OK | (isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace

// The arguments come in the ANSI code page, the one the file functions take.
int main(int argc, char** argv) {
  using namespace lpt::workbench;
  WorkbenchOptions options;
  try {
    options = ParseWorkbenchOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const lpt::UsageError& error) {
    Say(std::string(kWorkbenchProgram) + ": " + error.what() + "\n", true);
    return lpt::kExitUsage;
  }
  if (options.help) {
    Say(WorkbenchUsageText(), false);
    return lpt::kExitOk;
  }
  if (options.version) {
    Say(lpt::VersionLine(kWorkbenchProgram) + "\n", false);
    return lpt::kExitOk;
  }

  HINSTANCE instance = GetModuleHandleW(nullptr);
  Win32WorkbenchWindow::RegisterWindowClass(instance);
  lpt::InstallInterruptHandler(kWorkbenchProgram);
  {
    Win32WorkbenchWindow window(
        instance, options.settings.empty() ? DefaultWin32SettingsPath() : options.settings);
    if (options.part) window.UsePart(*options.part);
    if (options.port) window.UsePort(*options.port);
    interruptTarget.store(window.window());
    lpt::SetInterruptWake(
        [] { Win32WorkbenchWindow::PostCloseForInterrupt(interruptTarget.load()); });
    window.Show();
    if (!options.image.empty()) window.OpenFile(options.image);
    if (options.read) window.workbench().Start(Operation::Read);
    window.Run();
    lpt::SetInterruptWake(nullptr);
    interruptTarget.store(nullptr);
  }
  if (lpt::InterruptFlag().Raised()) {
    std::fprintf(stderr, "%s: %s\n", kWorkbenchProgram, lpt::InterruptReport().c_str());
    return lpt::InterruptExitCode();
  }
  return lpt::kExitOk;
}
