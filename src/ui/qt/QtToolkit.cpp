#include "ui/qt/QtToolkit.h"

#include <unistd.h>

#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdlib>

#include "session/Interrupt.h"
#include "support/Display.h"
#include "support/RunErrors.h"
#include "ui/qt/QtFormView.h"

namespace lpt {

void QtToolkit::StartUp() {
  // Qt would abort without a display.
  if (!DisplayAtHand()) throw UsageError(NoDisplayText());
  MakeApplication();
}

void QtToolkit::MakeApplication() {
  // One application per process: a box before start-up may have made it.
  if (QApplication::instance() == nullptr) {
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
}

void QtToolkit::ShowMessage(const std::string& text, bool isError) {
  if (!isError) return;
  // A bad option is found before start-up, with no application yet: a
  // program started from a desktop has no console, so make one for the box
  // wherever a display allows (otherwise stderr alone has said it).
  if (QApplication::instance() == nullptr) {
    if (!DisplayAtHand()) return;
    MakeApplication();
  }
  QMessageBox::critical(nullptr, QStringLiteral("lpt-eeprom-gui"), QString::fromStdString(text));
}

void QtToolkit::RunWindow(TForm1& form) {
  QtFormView view(form);
  // A signal's handler only writes to a pipe; the window closes here, on its
  // own thread, between the operator's commands, as the operator closes it.
  std::unique_ptr<QSocketNotifier> interrupt;
  if (InterruptWakeFd() >= 0) {
    interrupt = std::make_unique<QSocketNotifier>(InterruptWakeFd(), QSocketNotifier::Read);
    QObject::connect(interrupt.get(), &QSocketNotifier::activated, &view, [&view] {
      char drained[16];
      while (read(InterruptWakeFd(), drained, sizeof drained) > 0) {
      }
      view.close();
    });
  }
  view.show();
  QApplication::exec();
  // The view goes out of scope here: the native window is gone before the
  // entry shuts the modules down.
}

}  // namespace lpt
