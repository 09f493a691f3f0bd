#pragma once
// What the Windows workbench remembers between runs: the part, the port,
// the profile and the window's size, in an .ini file in the user's profile.
// A missing file, or a value the workbench does not offer, gives the
// default for that value alone.
#include <string>

#include "session/ChipPlan.h"
#include "workbench/PortSetting.h"
#include "workbench/Workbench.h"

namespace lpt::workbench {

struct Win32WorkbenchSettings {
  PartChoice part{"25040", {}};
  PortSetting port;
  std::string profile = TimingProfiles().front();
  std::string adapter{kDefaultAdapterName};
  int width = 980, height = 700;
};

// %APPDATA%\lpt-eeprom\workbench.ini (the folder is made when missing);
// workbench.ini in the current folder where there is no APPDATA.
std::string DefaultWin32SettingsPath();
Win32WorkbenchSettings LoadWin32Settings(const std::string& path);
// False where the file could not be written.
bool SaveWin32Settings(const std::string& path, const Win32WorkbenchSettings& settings);

}  // namespace lpt::workbench
