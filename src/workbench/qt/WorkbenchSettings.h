#pragma once
// What the workbench remembers between runs: the part, the port, the
// profile, the window's size and the recent files, in the user's settings
// file. A missing, damaged or odd file gives the defaults for whatever it
// does not hold well.
#include <QSize>
#include <QString>
#include <QStringList>

#include "session/ChipPlan.h"
#include "workbench/PortSetting.h"
#include "workbench/Workbench.h"

namespace lpt::workbench {

struct WorkbenchSettings {
  static constexpr int kRecentFiles = 8;

  PartChoice part{"25040", {}};
  PortSetting port;
  std::string profile = TimingProfiles().front();
  std::string adapter{kDefaultAdapterName};
  QSize size{980, 700};
  QStringList recent;
};

// The per-user file: ~/.config/lpt-eeprom/workbench.ini on Linux.
QString DefaultSettingsPath();
WorkbenchSettings LoadSettings(const QString& path);
void SaveSettings(const QString& path, const WorkbenchSettings& settings);
// path first, no repeats, at most kRecentFiles.
void AddRecent(WorkbenchSettings& settings, const QString& path);

}  // namespace lpt::workbench
