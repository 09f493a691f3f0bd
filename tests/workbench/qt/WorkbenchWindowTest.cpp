// The workbench's Qt window offscreen, through its real widgets, on a
// simulated 25040 in virtual time; and its settings file.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "hardware/nthard.h"
#include "workbench/ImageEndings.h"
#include "workbench/qt/HexModel.h"
#include "workbench/qt/WorkbenchWindow.h"

using namespace lpt::workbench;

// Drives a real WorkbenchWindow with key presses, clicks and drop events and reads the results
// back from its hex view, log, title and settings file. Qt Test calls init before each test slot
// and cleanup after it, so each slot gets a new temporary folder, chip image and window. Reads go
// on while the event loop spins, so the slots wait for the workbench to be idle before they look.
// Modal boxes are answered by timers queued before the call that opens them.
class WorkbenchWindowTest : public QObject {
  Q_OBJECT

 private:
  // Declared before the window, so it is destroyed after it and the settings path stays valid for
  // as long as the window lives.
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<WorkbenchWindow> window_;

  QString path(const QString& name) const { return folder_->filePath(name); }
  QWidget* toolButton(QAction* action) {
    return window_->findChild<QToolBar*>("tools")->widgetForAction(action);
  }
  // Columns 0 to 15 hold a row's bytes in hex and column 16 holds the same bytes as text.
  QString cell(int row, int column) {
    return window_->hexView()->model()->index(row, column).data().toString();
  }

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QByteArray image(512, 0);
    // The bytes run from 0x40 '@' to 0x59 'Y' and repeat every 26, so all print as text; byte 15
    // is 0x40 + 15 = 0x4F, 'O'.
    for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>(0x40 + i % 26);
    QFile chip(path("chip.bin"));
    QVERIFY(chip.open(QIODevice::WriteOnly));
    chip.write(image);
    chip.close();
    window_ = std::make_unique<WorkbenchWindow>(path("settings.ini"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  // The window goes first, while the ports it may be using still exist; the next init can then
  // replace the folder.
  void cleanup() {
    window_.reset();
    lpt::ResetPorts();
  }

  // The port picked and typed, Read clicked: the hex view's first row holds
  // the chip's first 16 bytes in hex and as text, and the log says so.
  void clickingReadShowsTheChipInTheHexView() {
    QComboBox* kind = window_->portKind();
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_End);
    QCOMPARE(kind->currentText(), QString("simulated socket"));
    QLineEdit* detail = window_->portDetail();
    detail->setFocus();
    QTest::keyClicks(detail, "25040,time=virtual,image=" + path("chip.bin"));
    QTest::keyClick(detail, Qt::Key_Return);

    QTest::mouseClick(toolButton(window_->action(Operation::Read)), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window_->workbench().Busy(), 30000);
    // The operation's end and the window's refresh are separate moments: the button may still be
    // disabled when Busy turns false, so both are waited for.
    QTRY_VERIFY(window_->action(Operation::Read)->isEnabled());
    QCOMPARE(cell(0, 0), QString("40"));
    QCOMPARE(cell(0, 15), QString("4F"));
    QCOMPARE(cell(0, 16), QString("@ABCDEFGHIJKLMNO"));
    QCOMPARE(window_->hexView()->model()->rowCount(), 32);
    QVERIFY(window_->logPane()->toPlainText().contains("read 512 bytes"));
    QVERIFY(window_->statusLabel()->text().startsWith("512 bytes, CRC-32 0x"));
  }

  // The adapter picker offers the gang board; a read on it says each
  // socket's outcome in the log, an empty one left out.
  void aGangReadLogsEverySocket() {
    auto* adapter = window_->findChild<QComboBox*>("adapter");
    QVERIFY(adapter != nullptr);
    QVERIFY(adapter->findText("gang") >= 0);
    adapter->setFocus();
    adapter->lineEdit()->selectAll();
    QTest::keyClicks(adapter, "gang");
    QTest::keyClick(adapter, Qt::Key_Return);
    QCOMPARE(window_->workbench().adapter(), std::string("gang"));
    // empty=2 leaves the second socket without a chip, so of the board's four sockets three are
    // read.
    window_->workbench().SetPort(
        {PortSetting::Kind::Sim,
         "25040,time=virtual,image=" + path("chip.bin").toStdString() + ",empty=2"});

    QTest::mouseClick(toolButton(window_->action(Operation::Read)), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window_->workbench().Busy(), 30000);
    QTRY_VERIFY(window_->action(Operation::Read)->isEnabled());
    const QString log = window_->logPane()->toPlainText();
    QVERIFY2(log.contains("read 512 bytes on 3 sockets"), qPrintable(log));
    QVERIFY2(log.contains("socket 1: read; CRC-32 0x"), qPrintable(log));
    QVERIFY2(log.contains("socket 2: left out: empty ("), qPrintable(log));
    QVERIFY2(log.contains("socket 4: read; CRC-32 0x"), qPrintable(log));
    QCOMPARE(cell(0, 16), QString("@ABCDEFGHIJKLMNO"));
  }

  // Hex digits typed on a clicked byte edit it; closing then asks first,
  // and staying keeps the window open.
  void typedDigitsEditAndClosingAsksFirst() {
    QTableView* view = window_->hexView();
    const QModelIndex third = view->model()->index(0, 3);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(third).center());
    // Each digit fills half a byte: a gives the high half and 5 the low, making 0xA5, and the
    // cursor moves on from 3 to 4.
    QTest::keyClicks(view, "a5");
    QCOMPARE(cell(0, 3), QString("A5"));
    QCOMPARE(window_->workbench().cursor(), 4u);
    QVERIFY(window_->windowTitle().startsWith("untitled *"));

    QString asked;
    // close() blocks in the box's own event loop, so the answer is queued beforehand and runs
    // inside that loop. Without a box, asked stays empty and the check below fails.
    QTimer::singleShot(0, [&asked] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      asked = box->text();
      box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(!window_->close());
    QVERIFY(asked.contains("Save the changes"));
    QVERIFY(window_->isVisible());
    // With the edit undone nothing is unsaved, and no timer waits to answer a box, so this close
    // has to go through unasked.
    window_->workbench().Undo();
    QVERIFY(window_->close());
  }

  // The file box offers every ending the readers take, under its format's
  // choice and under every image's; the command line's guess agrees.
  void theFileBoxOffersEveryEndingTheReadersTake() {
    QStringList filters;
    // Same order as for the message box: the timer must be set before AskSavePath blocks.
    // Rejecting the dialog lets the call return once its filters are copied.
    QTimer::singleShot(0, [&filters] {
      auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      filters = box->nameFilters();
      box->reject();
    });
    window_->AskSavePath();
    QVERIFY(!filters.isEmpty());
    for (const lpt::test::ImageEnding& ending : lpt::test::kImageEndings) {
      QCOMPARE(lpt::FormatFor({}, std::string("chip") + ending.ending), ending.format);
      for (const QString& choice : {QString("Images"), QString(ending.boxChoice)}) {
        const auto found = std::find_if(filters.begin(), filters.end(), [&](const QString& f) {
          return f.startsWith(choice + " (");
        });
        QVERIFY2(found != filters.end(), qPrintable(choice));
        // Strips the label and brackets to leave the patterns: for "Images (*.bin *.hex)" mid(8)
        // drops "Images (", chopped(1) drops the closing bracket, and the split gives *.bin and
        // *.hex.
        const QStringList patterns = found->mid(choice.size() + 2).chopped(1).split(' ');
        QVERIFY2(patterns.contains(QString("*") + ending.ending), qPrintable(*found));
      }
    }
  }

  // A file dropped on the window opens, and joins the recent files.
  void aDroppedFileOpens() {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path("chip.bin"))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    QCOMPARE(cell(0, 16), QString("@ABCDEFGHIJKLMNO"));
    QVERIFY(window_->windowTitle().startsWith("chip.bin - 25040"));
    QVERIFY(window_->close());
    QCOMPARE(LoadSettings(path("settings.ini")).recent, QStringList({path("chip.bin")}));
  }

  // The settings come back after a close; a damaged file or odd values give
  // the defaults.
  void settingsSurviveAndDamageFallsBackToDefaults() {
    WorkbenchSettings settings;
    settings.part = {"93C66", 8};
    settings.port = {PortSetting::Kind::Ppdev, "/dev/parport1"};
    settings.size = QSize(900, 640);
    AddRecent(settings, "a.bin");
    AddRecent(settings, "b.hex");
    // Adding a.bin again moves it to the front instead of listing it twice: a, b, a gives a.bin,
    // b.hex.
    AddRecent(settings, "a.bin");
    SaveSettings(path("kept.ini"), settings);
    const WorkbenchSettings back = LoadSettings(path("kept.ini"));
    QCOMPARE(back.part.chip, std::string("93C66"));
    QCOMPARE(back.part.org, std::optional<int>(8));
    QCOMPARE(back.port.kind, PortSetting::Kind::Ppdev);
    QCOMPARE(back.port.detail, std::string("/dev/parport1"));
    QCOMPARE(back.size, QSize(900, 640));
    QCOMPARE(back.recent, QStringList({"a.bin", "b.hex"}));

    const WorkbenchSettings defaults;
    // The first text starts with a zero byte, so its length is passed explicitly; the second
    // parses as a settings file but holds an unknown chip, an organisation of 7, a 5 by 99999
    // window and an unknown port kind.
    for (const QByteArray& text :
         {QByteArray("\x00\xff[[[garbage\n=\n", 16),
          QByteArray(
              "[part]\nchip=99X99\norg=7\n[window]\nsize=@Size(5 99999)\n[port]\nkind=usb\n")}) {
      QFile damaged(path("damaged.ini"));
      QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
      damaged.write(text);
      damaged.close();
      const WorkbenchSettings loaded = LoadSettings(path("damaged.ini"));
      QCOMPARE(loaded.part.chip, defaults.part.chip);
      QCOMPARE(loaded.port.kind, defaults.port.kind);
      QCOMPARE(loaded.size, defaults.size);
      QCOMPARE(loaded.profile, defaults.profile);
    }

    // What the window holds when it closes is what it opens with next time.
    window_->UsePart({"25640", {}});
    QVERIFY(window_->close());
    // The new window is built before the assignment destroys the old one, so the close above must
    // already have written the file it loads.
    window_ = std::make_unique<WorkbenchWindow>(path("settings.ini"));
    QCOMPARE(std::string(window_->workbench().plan().chip.name), std::string("25640"));
    // The 25640 holds 8192 bytes, which is 512 rows of 16.
    QCOMPARE(window_->hexView()->model()->rowCount(), 512);
  }
};

QTEST_MAIN(WorkbenchWindowTest)
#include "WorkbenchWindowTest.moc"
