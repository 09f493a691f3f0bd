// lpt-eeprom-workbench.exe: the Win32 window over the workbench presenter.
//   lpt-eeprom-workbench [--port PORT [--base BASE]] [-c CHIP] [--org 8|16]
//                        [--read] [--settings FILE] [IMAGE]
// A bad option, or a part or port given here that does not exist, ends the
// program with a box and exit code 3 before the window opens.
#include <windows.h>

#include <string>
#include <vector>

#include "hardware/PortChoice.h"
#include "program/ExitCodes.h"
#include "session/ChipPlan.h"
#include "support/RunErrors.h"
#include "win32kit/WideText.h"
#include "workbench/win32/Win32WorkbenchWindow.h"

namespace {

constexpr const wchar_t* kProgram = L"lpt-eeprom-workbench";

struct Arguments {
  std::string port, base, chip, org, settings, image;
  bool read = false, help = false;
};

std::string Usage() {
  return std::string(
             "lpt-eeprom-workbench [--port PORT [--base BASE]] [-c CHIP] [--org 8|16] [--read] "
             "[--settings FILE] [IMAGE]\n\n"
             "Read, edit, write and verify serial EEPROMs in a parallel-port socket.\n\n"
             "--port PORT\tThe port: ") +
         lpt::kPortValues +
         "\n--base BASE\tDirect access: the port's base address"
         "\n-c, --chip CHIP\tThe part, as the catalogue names it"
         "\n--org 8|16\t93xx: the organisation"
         "\n--read\t\tRead the chip once the window is open"
         "\n--settings FILE\tThe settings file to use"
         "\nIMAGE\t\tAn image file to open";
}

// Throws UsageError naming what was wrong.
Arguments Parse(const std::vector<std::string>& args) {
  Arguments parsed;
  for (size_t at = 0; at < args.size(); ++at) {
    const std::string& arg = args[at];
    auto value = [&](std::string& into) {
      if (at + 1 >= args.size()) throw lpt::UsageError(arg + " needs a value");
      into = args[++at];
    };
    if (arg == "--port") {
      value(parsed.port);
    } else if (arg == "--base") {
      value(parsed.base);
    } else if (arg == "-c" || arg == "--chip") {
      value(parsed.chip);
    } else if (arg == "--org") {
      value(parsed.org);
    } else if (arg == "--settings") {
      value(parsed.settings);
    } else if (arg == "--read") {
      parsed.read = true;
    } else if (arg == "-h" || arg == "--help" || arg == "/?") {
      parsed.help = true;
    } else if (!arg.empty() && arg[0] == '-') {
      throw lpt::UsageError("unknown option '" + arg + "'");
    } else if (parsed.image.empty()) {
      parsed.image = arg;
    } else {
      throw lpt::UsageError("one image file only: '" + arg + "'");
    }
  }
  if (!parsed.org.empty() && parsed.chip.empty()) throw lpt::UsageError("--org needs -c CHIP");
  if (!parsed.base.empty() && parsed.port.empty()) throw lpt::UsageError("--base needs --port");
  // The part and the port as the command line checks them.
  if (!parsed.chip.empty()) {
    lpt::PartChoice part{parsed.chip, {}};
    if (!parsed.org.empty()) part.org = parsed.org == "8" ? 8 : parsed.org == "16" ? 16 : 0;
    lpt::PlanChip(part);
  }
  if (!parsed.port.empty()) {
    lpt::ParsePortChoice(parsed.port);
    if (!parsed.base.empty()) lpt::ParsePortBase(parsed.base);
  }
  return parsed;
}

void Box(const std::string& text, UINT icon) {
  MessageBoxW(nullptr, lpt::WideFromMessage(text).c_str(), kProgram, MB_OK | icon);
}

}  // namespace

// The arguments come in the ANSI code page, the one the file functions take.
int main(int argc, char** argv) {
  using namespace lpt::workbench;
  Arguments arguments;
  try {
    arguments = Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const lpt::UsageError& error) {
    Box(std::string("lpt-eeprom-workbench: ") + error.what() + "\n\n" + Usage(), MB_ICONERROR);
    return lpt::kExitUsage;
  }
  if (arguments.help) {
    Box(Usage(), MB_ICONINFORMATION);
    return lpt::kExitOk;
  }

  HINSTANCE instance = GetModuleHandleW(nullptr);
  Win32WorkbenchWindow::RegisterWindowClass(instance);
  Win32WorkbenchWindow window(
      instance, arguments.settings.empty() ? DefaultWin32SettingsPath() : arguments.settings);
  if (!arguments.chip.empty()) {
    lpt::PartChoice part{arguments.chip, {}};
    if (!arguments.org.empty()) part.org = arguments.org == "8" ? 8 : 16;
    window.UsePart(part);
  }
  if (!arguments.port.empty()) {
    PortSetting setting = PortSettingFrom(arguments.port);
    if (setting.kind == PortSetting::Kind::Direct && !arguments.base.empty()) {
      setting.detail = arguments.base;
    }
    window.UsePort(setting);
  }
  window.Show();
  if (!arguments.image.empty()) window.OpenFile(arguments.image);
  if (arguments.read) window.workbench().Start(Operation::Read);
  window.Run();
  return lpt::kExitOk;
}
