// lpt-eeprom-workbench: the Qt window over the workbench presenter.
//   lpt-eeprom-workbench [--port PORT] [-c CHIP] [--org 8|16] [--read] [--settings FILE] [IMAGE]
#include <QApplication>
#include <QCommandLineParser>

#include "hardware/PortChoice.h"
#include "workbench/qt/WorkbenchWindow.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("lpt-eeprom-workbench");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Read, edit, write and verify serial EEPROMs in a parallel-port socket");
  parser.addHelpOption();
  const QCommandLineOption port("port", QString("The port: ") + lpt::kPortValues, "PORT");
  const QCommandLineOption chip(QStringList{"c", "chip"}, "The part, as the catalogue names it",
                                "CHIP");
  const QCommandLineOption org("org", "93xx: the organisation, 8 or 16", "BITS");
  const QCommandLineOption read("read", "Read the chip once the window is open");
  const QCommandLineOption settings("settings", "The settings file to use", "FILE");
  parser.addOptions({port, chip, org, read, settings});
  parser.addPositionalArgument("image", "An image file to open");
  parser.process(application);

  lpt::workbench::WorkbenchWindow window(
      parser.isSet(settings) ? parser.value(settings) : lpt::workbench::DefaultSettingsPath());
  if (parser.isSet(chip)) {
    lpt::PartChoice part{parser.value(chip).toStdString(), {}};
    if (parser.isSet(org)) part.org = parser.value(org).toInt();
    window.UsePart(part);
  }
  if (parser.isSet(port)) {
    window.UsePort(lpt::workbench::PortSettingFrom(parser.value(port).toStdString()));
  }
  window.show();
  if (!parser.positionalArguments().isEmpty())
    window.OpenFile(parser.positionalArguments().first());
  if (parser.isSet(read)) window.workbench().Start(lpt::workbench::Operation::Read);
  return application.exec();
}
