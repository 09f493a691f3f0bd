// lpt-eeprom-workbench: the Qt window over the workbench presenter.
//   lpt-eeprom-workbench [--port PORT [--base BASE]] [-c CHIP [--org 8|16]]
//                        [--read] [--settings FILE] [IMAGE]
//   lpt-eeprom-workbench --help | --version
// The options are read before Qt starts, so --help and --version need no
// display; a bad option, or no display, ends the program with exit code 3
// before the window opens. A signal closes the window as its own close does.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "program/ExitCodes.h"
#include "program/Version.h"
#include "session/Interrupt.h"
#include "support/Display.h"
#include "support/RunErrors.h"
#include "workbench/WorkbenchOptions.h"
#include "workbench/qt/WorkbenchWindow.h"

namespace {

using lpt::workbench::kWorkbenchProgram;

// On stderr for a terminal that started the program, and in a box where a
// display allows one (started from a desktop, there is no terminal).
int Refuse(const std::string& message, int& argc, char** argv) {
  std::fprintf(stderr, "%s: %s\n", kWorkbenchProgram, message.c_str());
  if (lpt::DisplayAtHand()) {
    QApplication application(argc, argv);
    QMessageBox::critical(nullptr, kWorkbenchProgram, QString::fromStdString(message));
  }
  return lpt::kExitUsage;
}

// Closes the window, between the worker's chunks, once a signal came: its
// handler only writes to a pipe that this watches on the window's thread.
std::unique_ptr<QSocketNotifier> CloseOnInterrupt(lpt::workbench::WorkbenchWindow& window) {
  if (lpt::InterruptWakeFd() < 0) return nullptr;
  auto notifier = std::make_unique<QSocketNotifier>(lpt::InterruptWakeFd(), QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&window] {
    char drained[16];
    while (read(lpt::InterruptWakeFd(), drained, sizeof drained) > 0) {
    }
    window.CloseForInterrupt();
  });
  return notifier;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lpt::workbench;
  // Qt sees the program name only: every argument is the workbench's own.
  int qtArgc = 1;
  WorkbenchOptions options;
  try {
    options = ParseWorkbenchOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const lpt::UsageError& error) {
    return Refuse(error.what(), qtArgc, argv);
  }
  if (options.help) {
    std::fputs(WorkbenchUsageText().c_str(), stdout);
    return lpt::kExitOk;
  }
  if (options.version) {
    std::printf("%s\n", lpt::VersionLine(kWorkbenchProgram).c_str());
    return lpt::kExitOk;
  }
  if (!lpt::DisplayAtHand()) return Refuse(lpt::NoDisplayText(), qtArgc, argv);

  QApplication application(qtArgc, argv);
  QApplication::setApplicationName(kWorkbenchProgram);
  lpt::InstallInterruptHandler(kWorkbenchProgram);
  int code = lpt::kExitOk;
  {
    WorkbenchWindow window(options.settings.empty() ? DefaultSettingsPath()
                                                    : QString::fromStdString(options.settings));
    if (options.part) window.UsePart(*options.part);
    if (options.port) window.UsePort(*options.port);
    const std::unique_ptr<QSocketNotifier> interrupt = CloseOnInterrupt(window);
    window.show();
    if (!options.image.empty()) window.OpenFile(QString::fromStdString(options.image));
    if (options.read) window.workbench().Start(Operation::Read);
    code = QApplication::exec();
  }
  if (lpt::InterruptFlag().Raised()) {
    std::fprintf(stderr, "%s: %s\n", kWorkbenchProgram, lpt::InterruptReport().c_str());
    return lpt::InterruptExitCode();
  }
  return code;
}
