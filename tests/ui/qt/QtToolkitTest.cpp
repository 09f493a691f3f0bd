// The Qt program entry offscreen: a usage error found at start-up (before
// any window) is shown in an error box as well as on stderr, as the Win32
// program shows it, since a window started from a desktop has no console.
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <string>
#include <vector>

#include "hardware/nthard.h"
#include "program/ExitCodes.h"
#include "ui/ProgramEntry.h"
#include "ui/qt/QtToolkit.h"

class QtToolkitTest : public QObject {
  Q_OBJECT

 private slots:
  void aStartUpUsageErrorIsShownInABox() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string image = folder.filePath("small.bin").toStdString();
    std::ofstream(image, std::ios::binary) << std::string(100, '\0');
    const struct {
      std::vector<std::string> args;
      QString named;
    } cases[] = {
        {{"--colour"}, "'--colour'"},
        {{"--port", "serial"}, "serial"},
        {{"--port", "sim:25040,image=" + image}, "holds 100 bytes"},
    };
    for (const auto& c : cases) {
      QString shown;
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      QTimer closer;
      connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          shown = box->text();
          icon = box->icon();
          box->accept();
        }
      });
      closer.start(10);
      int argc = 1;
      char name[] = "lpt-eeprom-gui";
      char* argv[] = {name, nullptr};
      lpt::QtToolkit toolkit(argc, argv);
      QCOMPARE(lpt::ProgramMain(c.args, nullptr, nullptr, toolkit), lpt::kExitUsage);
      closer.stop();
      QVERIFY2(shown.contains(c.named), qPrintable(c.named + " not in the box: " + shown));
      QCOMPARE(icon, QMessageBox::Critical);
      lpt::ResetPorts();
    }
  }
};

QTEST_MAIN(QtToolkitTest)
#include "QtToolkitTest.moc"
