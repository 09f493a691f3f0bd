#include "workbench/qt/WorkbenchSettings.h"

#include <QSettings>
#include <QStandardPaths>

#include "chips/Catalogue.h"
#include "workbench/PartRows.h"
#include "workbench/Workbench.h"

namespace lpt::workbench {

namespace {

constexpr int kMinimumSide = 200;
constexpr int kMaximumSide = 10000;

}  // namespace

QString DefaultSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         "/lpt-eeprom/workbench.ini";
}

WorkbenchSettings LoadSettings(const QString& path) {
  WorkbenchSettings settings;
  QSettings file(path, QSettings::IniFormat);
  if (file.status() != QSettings::NoError) return settings;

  // Each value is taken only when it is one the workbench offers.
  PartChoice part{file.value("part/chip").toString().toStdString(), {}};
  bool orgRead = false;
  const int org = file.value("part/org").toInt(&orgRead);
  if (orgRead && (org == 8 || org == 16)) part.org = org;
  const std::vector<PartRow> rows = PartRows();
  const size_t row = RowOf(rows, part);
  if (row < rows.size()) settings.part = rows[row].part;

  const QString kind = file.value("port/kind").toString();
  const std::string detail = file.value("port/detail").toString().toStdString();
  if (kind == "direct") settings.port = {PortSetting::Kind::Direct, detail};
  if (kind == "ppdev") settings.port = {PortSetting::Kind::Ppdev, detail};
  if (kind == "sim") settings.port = {PortSetting::Kind::Sim, detail};

  const std::string profile = file.value("profile").toString().toStdString();
  for (const std::string& known : TimingProfiles()) {
    if (known == profile) settings.profile = profile;
  }

  const std::string adapter = file.value("adapter").toString().toStdString();
  if (!adapter.empty()) settings.adapter = adapter;

  const QSize size = file.value("window/size").toSize();
  if (size.width() >= kMinimumSide && size.height() >= kMinimumSide &&
      size.width() <= kMaximumSide && size.height() <= kMaximumSide) {
    settings.size = size;
  }
  for (const QString& recent : file.value("recent").toStringList()) {
    if (!recent.isEmpty() && settings.recent.size() < WorkbenchSettings::kRecentFiles &&
        !settings.recent.contains(recent)) {
      settings.recent.append(recent);
    }
  }
  return settings;
}

void SaveSettings(const QString& path, const WorkbenchSettings& settings) {
  QSettings file(path, QSettings::IniFormat);
  file.clear();
  file.setValue("part/chip", QString::fromStdString(settings.part.chip));
  if (settings.part.org) file.setValue("part/org", *settings.part.org);
  static const char* const kinds[] = {"auto", "direct", "ppdev", "sim"};
  file.setValue("port/kind", kinds[static_cast<int>(settings.port.kind)]);
  file.setValue("port/detail", QString::fromStdString(settings.port.detail));
  file.setValue("profile", QString::fromStdString(settings.profile));
  file.setValue("adapter", QString::fromStdString(settings.adapter));
  file.setValue("window/size", settings.size);
  file.setValue("recent", settings.recent);
}

void AddRecent(WorkbenchSettings& settings, const QString& path) {
  settings.recent.removeAll(path);
  settings.recent.prepend(path);
  while (settings.recent.size() > WorkbenchSettings::kRecentFiles) settings.recent.removeLast();
}

}  // namespace lpt::workbench
