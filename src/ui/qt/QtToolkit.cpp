#include "ui/qt/QtToolkit.h"

#include <QMessageBox>
#include <cstdlib>

#include "support/RunErrors.h"
#include "ui/qt/QtFormView.h"

namespace lpt {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt would abort without a display.
bool HaveDisplay() {
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

}  // namespace

void QtToolkit::StartUp() {
  if (!HaveDisplay()) {
    throw UsageError(
        "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); run it in a "
        "desktop session, or use the command-line tool lpt-eeprom");
  }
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
    if (!HaveDisplay()) return;
    MakeApplication();
  }
  QMessageBox::critical(nullptr, QStringLiteral("lpt-eeprom-gui"), QString::fromStdString(text));
}

void QtToolkit::RunWindow(TForm1& form) {
  QtFormView view(form);
  view.show();
  QApplication::exec();
  // The view goes out of scope here: the native window is gone before the
  // entry shuts the modules down.
}

}  // namespace lpt
