// lpt-eeprom-workbench.exe: the Win32 window over the workbench presenter.
//   lpt-eeprom-workbench [--port PORT] [-c CHIP] [--org 8|16] [--settings FILE] [IMAGE]
#include <windows.h>

#include <string>
#include <vector>

#include "hardware/PortChoice.h"
#include "program/ExitCodes.h"
#include "ui/win32/WideText.h"
#include "workbench/win32/Win32WorkbenchWindow.h"

namespace {

struct Arguments {
  std::string port, chip, org, settings, image;
  bool help = false;
};

std::string Usage() {
  return std::string(
             "lpt-eeprom-workbench [--port PORT] [-c CHIP] [--org 8|16] [--settings FILE] "
             "[IMAGE]\n\n"
             "Read, edit, write and verify serial EEPROMs in a parallel-port socket.\n\n"
             "--port PORT\tThe port: ") +
         lpt::kPortValues +
         "\n-c, --chip CHIP\tThe part, as the catalogue names it\n"
         "--org 8|16\t93xx: the organisation\n"
         "--settings FILE\tThe settings file to use\n"
         "IMAGE\t\tAn image file to open";
}

// Throws the message for a usage error.
Arguments Parse(const std::vector<std::string>& args) {
  Arguments parsed;
  for (size_t at = 0; at < args.size(); ++at) {
    const std::string& arg = args[at];
    auto value = [&](std::string& into) {
      if (at + 1 >= args.size()) throw std::string(arg + " needs a value");
      into = args[++at];
    };
    if (arg == "--port") {
      value(parsed.port);
    } else if (arg == "-c" || arg == "--chip") {
      value(parsed.chip);
    } else if (arg == "--org") {
      value(parsed.org);
      if (parsed.org != "8" && parsed.org != "16") throw std::string("--org takes 8 or 16");
    } else if (arg == "--settings") {
      value(parsed.settings);
    } else if (arg == "-h" || arg == "--help" || arg == "/?") {
      parsed.help = true;
    } else if (!arg.empty() && arg[0] == '-') {
      throw std::string("unknown option '" + arg + "'");
    } else if (parsed.image.empty()) {
      parsed.image = arg;
    } else {
      throw std::string("one image file only: '" + arg + "'");
    }
  }
  return parsed;
}

void Box(const std::string& text, UINT icon) {
  MessageBoxW(nullptr, lpt::WideFromMessage(text).c_str(), L"lpt-eeprom-workbench", MB_OK | icon);
}

}  // namespace

// The arguments come in the ANSI code page, the one the file functions take.
int main(int argc, char** argv) {
  using namespace lpt::workbench;
  Arguments arguments;
  try {
    arguments = Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::string& message) {
    Box("lpt-eeprom-workbench: " + message + "\n\n" + Usage(), MB_ICONERROR);
    return lpt::kExitUsage;
  }
  if (arguments.help) {
    Box(Usage(), MB_ICONINFORMATION);
    return 0;
  }

  HINSTANCE instance = GetModuleHandleW(nullptr);
  Win32WorkbenchWindow::RegisterWindowClass(instance);
  Win32WorkbenchWindow window(
      instance, arguments.settings.empty() ? DefaultWin32SettingsPath() : arguments.settings);
  if (!arguments.chip.empty()) {
    lpt::PartChoice part{arguments.chip, {}};
    if (!arguments.org.empty()) part.org = arguments.org == "8" ? 8 : 16;
    if (!window.UsePart(part)) {
      Box("lpt-eeprom-workbench: no part '" + arguments.chip +
              (arguments.org.empty() ? "" : " x" + arguments.org) +
              "' in the catalogue (lpt-eeprom chips lists them)",
          MB_ICONERROR);
      return lpt::kExitUsage;
    }
  }
  if (!arguments.port.empty()) window.UsePort(PortSettingFrom(arguments.port));
  if (!arguments.image.empty()) window.OpenFile(arguments.image);
  window.Run();
  return 0;
}
