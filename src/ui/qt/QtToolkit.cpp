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

}  // namespace

void QtToolkit::StartUp() {
  // Qt would abort without a display; say so in one line instead.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
    throw UsageError(
        "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); run it in a "
        "desktop session, or use the command-line tool lpt-eeprom");
  }
  application_ = std::make_unique<QApplication>(argc_, argv_);
}

void QtToolkit::ShowMessage(const std::string& text, bool isError) {
  if (!application_ || !isError) return;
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
