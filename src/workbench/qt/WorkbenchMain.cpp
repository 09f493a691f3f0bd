// lpt-eeprom-workbench: the Qt window over the workbench presenter.
//   lpt-eeprom-workbench [--port PORT [--base BASE]] [-c CHIP] [--org 8|16]
//                        [--read] [--settings FILE] [IMAGE]
// A part or port given here that does not exist ends the program with a box
// and exit code 3 before the window opens.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>

#include "hardware/PortChoice.h"
#include "program/ExitCodes.h"
#include "session/ChipPlan.h"
#include "support/RunErrors.h"
#include "workbench/qt/WorkbenchWindow.h"

namespace {

// On stderr for a terminal that started the program, and in a box.
int Refuse(const lpt::UsageError& error) {
  std::fprintf(stderr, "lpt-eeprom-workbench: %s\n", error.what());
  QMessageBox::critical(nullptr, "lpt-eeprom-workbench", error.what());
  return lpt::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("lpt-eeprom-workbench");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Read, edit, write and verify serial EEPROMs in a parallel-port socket");
  parser.addHelpOption();
  const QCommandLineOption port("port", QString("The port: ") + lpt::kPortValues, "PORT");
  const QCommandLineOption base("base", "Direct access: the port's base address", "BASE");
  const QCommandLineOption chip(QStringList{"c", "chip"}, "The part, as the catalogue names it",
                                "CHIP");
  const QCommandLineOption org("org", "93xx: the organisation, 8 or 16", "BITS");
  const QCommandLineOption read("read", "Read the chip once the window is open");
  const QCommandLineOption settings("settings", "The settings file to use", "FILE");
  parser.addOptions({port, base, chip, org, read, settings});
  parser.addPositionalArgument("image", "An image file to open");
  parser.process(application);

  lpt::workbench::WorkbenchWindow window(
      parser.isSet(settings) ? parser.value(settings) : lpt::workbench::DefaultSettingsPath());
  if (parser.isSet(chip)) {
    lpt::PartChoice part{parser.value(chip).toStdString(), {}};
    if (parser.isSet(org)) {
      bool number = false;
      part.org = parser.value(org).toInt(&number);
      if (!number) part.org = 0;  // refused below as any other organisation
    }
    try {
      lpt::PlanChip(part);
    } catch (const lpt::UsageError& error) {
      return Refuse(error);
    }
    window.UsePart(part);
  }
  if (parser.isSet(port)) {
    try {
      lpt::ParsePortChoice(parser.value(port).toStdString());
      if (parser.isSet(base)) lpt::ParsePortBase(parser.value(base).toStdString());
    } catch (const lpt::UsageError& error) {
      return Refuse(error);
    }
    lpt::workbench::PortSetting setting =
        lpt::workbench::PortSettingFrom(parser.value(port).toStdString());
    if (setting.kind == lpt::workbench::PortSetting::Kind::Direct && parser.isSet(base)) {
      setting.detail = parser.value(base).toStdString();
    }
    window.UsePort(setting);
  }
  window.show();
  if (!parser.positionalArguments().isEmpty()) {
    window.OpenFile(parser.positionalArguments().first());
  }
  if (parser.isSet(read)) window.workbench().Start(lpt::workbench::Operation::Read);
  return application.exec();
}
