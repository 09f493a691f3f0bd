// The Qt view offscreen, on a simulated 25040 in virtual time: the controls
// it makes from the form, clicks through to the handlers, the error report,
// and captions that fit their controls.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "hardware/SimPort.h"
#include "hardware/hard.h"
#include "hardware/nthard.h"
#include "ui/TForm1.h"
#include "ui/main.h"
#include "ui/qt/QtFormView.h"

using lpt::ControlId;
using lpt::ControlKind;

class QtFormViewTest : public QObject {
  Q_OBJECT

 private:
  lpt::sim::Trace& trace() { return lpt::ActiveSimPort()->socket().trace(); }
  QPushButton* button(ControlId id) { return qobject_cast<QPushButton*>(view_->widgetFor(id)); }
  QLabel* label() { return qobject_cast<QLabel*>(view_->widgetFor(ControlId::Label1)); }
  std::vector<uint8_t> supplyWrites() {
    std::vector<uint8_t> values;
    for (const auto& event : trace().events) {
      if (event.write && event.offset == 0) values.push_back(event.value);
    }
    return values;
  }

  std::unique_ptr<QTemporaryDir> folder_;
  QString previousFolder_;
  std::unique_ptr<lpt::TForm1> form_;
  std::unique_ptr<lpt::QtFormView> view_;

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(folder_->path());
    lpt::ConfigurePorts(lpt::ParsePortChoice("sim:25040,time=virtual"));
    lpt::ControlImage = 0;
    lpt::FileOpenMode = lpt::OpenMode::ReadWrite;
    lpt::ContentPath = folder_->filePath("content.bin").toStdString();
    form_ = std::make_unique<lpt::TForm1>();
    view_ = std::make_unique<lpt::QtFormView>(*form_);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
  }

  void cleanup() {
    view_.reset();
    form_.reset();
    lpt::ResetPorts();
    QDir::setCurrent(previousFolder_);
    folder_.reset();
  }

  void showsTheFormsControlsInItsPlacesAndOrder() {
    QCOMPARE(view_->windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(view_->frameGeometry().size(), QSize(lpt::kFormWidth, lpt::kFormHeight));
    for (const lpt::Control& control : form_->controls()) {
      QWidget* widget = view_->widgetFor(control.id);
      const QByteArray name = control.name;
      QVERIFY2(widget->isVisible() == control.visible, name);
      QVERIFY2(widget->isEnabled() == control.enabled, name);
      QVERIFY2(widget->x() == control.left && widget->y() == control.top, name);
      QVERIFY2(widget->height() == control.height, name);
      const QString text = QString::fromStdString(control.text);
      switch (control.kind) {
        case ControlKind::PushButton:
          QVERIFY2(qobject_cast<QPushButton*>(widget)->text() == text, name);
          break;
        case ControlKind::Label:
          QVERIFY2(qobject_cast<QLabel*>(widget)->text() == text, name);
          break;
        case ControlKind::Edit:
          QVERIFY2(qobject_cast<QLineEdit*>(widget)->text() == text, name);
          break;
        case ControlKind::Memo: {
          auto* memo = qobject_cast<QPlainTextEdit*>(widget);
          QVERIFY2(memo->toPlainText() == text, name);
          QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
          QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
          QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
          QVERIFY(QFontInfo(memo->font()).fixedPitch());
          break;
        }
      }
    }

    // Tab order: the tab stops in the focus chain, as the form numbers them.
    QStringList chain;
    QWidget* start = view_->widgetFor(ControlId::Button1);
    QWidget* widget = start;
    do {
      for (const lpt::Control& control : form_->controls()) {
        if (control.tabOrder != lpt::kNoTabStop && view_->widgetFor(control.id) == widget) {
          chain << QString::fromLatin1(control.name);
        }
      }
      widget = widget->nextInFocusChain();
    } while (widget != start);
    QCOMPARE(chain, QStringList({"Button1", "Button2", "Button3", "Button4", "Button5", "Edit1",
                                 "Button6", "Memo1", "Button7", "Button8", "Button9"}));
  }

  void captionsFitAndControlsDoNotOverlap() {
    qInfo("window font: %s, %d px", qPrintable(view_->fontChoice().family),
          view_->fontChoice().pixelSize);
    // A long status in the label as well as the captions.
    QTest::mouseClick(button(ControlId::Button1), Qt::LeftButton);
    QTest::mouseClick(button(ControlId::Button2), Qt::LeftButton);
    QCOMPARE(label()->text(), QStringLiteral("00000000"));

    std::vector<QWidget*> shown;
    for (const lpt::Control& control : form_->controls()) {
      QWidget* widget = view_->widgetFor(control.id);
      if (!widget->isVisible()) continue;
      shown.push_back(widget);
      if (control.kind == ControlKind::PushButton) {
        auto* pushButton = qobject_cast<QPushButton*>(widget);
        QStyleOptionButton option;
        option.initFrom(pushButton);
        option.text = pushButton->text();
        const QRect contents =
            pushButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, pushButton);
        const int textWidth =
            QFontMetrics(pushButton->font()).horizontalAdvance(pushButton->text());
        QVERIFY2(textWidth <= contents.width(), qPrintable(QStringLiteral("%1: text %2 px in %3 px")
                                                               .arg(control.name)
                                                               .arg(textWidth)
                                                               .arg(contents.width())));
      }
      if (control.kind == ControlKind::Label) {
        QVERIFY2(label()->width() >= label()->sizeHint().width(), control.name);
      }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
      for (size_t j = i + 1; j < shown.size(); ++j) {
        QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                 qPrintable(shown[i]->objectName() + " overlaps " + shown[j]->objectName()));
      }
    }
  }

  void greyedButtonsTakeNoClicks() {
    const size_t before = trace().events.size();
    QTest::mouseClick(button(ControlId::Button2), Qt::LeftButton);
    QTest::mouseClick(button(ControlId::Button3), Qt::LeftButton);
    QCOMPARE(trace().events.size(), before);
    QCOMPARE(label()->text(), QStringLiteral("Label1"));
  }

  void aClickRunsTheHandlerAndTheViewShowsWhatChanged() {
    QTest::mouseClick(button(ControlId::Button1), Qt::LeftButton);
    QVERIFY(lpt::ActiveSimPort()->socket().pins().vcc);
    QVERIFY(button(ControlId::Button2)->isEnabled());
    QVERIFY(button(ControlId::Button3)->isEnabled());
    lpt::ActiveSimPort()->socket().chip()->Memory()[0] = 0x5A;
    QTest::mouseClick(button(ControlId::Button2), Qt::LeftButton);
    QCOMPARE(label()->text(), QStringLiteral("00000000"));
    const QFileInfo dump(QDir(folder_->path()).filePath("codeddata9.bin"));
    QCOMPARE(dump.size(), 512);
  }

  void anErrorGoesToTheReportAndTheWindowGoesOn() {
    QStringList reports;
    view_->setErrorReporter(
        [&](const std::string& message) { reports << QString::fromStdString(message); });
    QTest::mouseClick(button(ControlId::Button1), Qt::LeftButton);
    QTest::mouseClick(button(ControlId::Button3), Qt::LeftButton);
    QCOMPARE(reports, QStringList{QString::fromStdString("File not found: " + lpt::ContentPath)});
    QCOMPARE(label()->text(), QStringLiteral("Label1"));
    QTest::mouseClick(button(ControlId::Button2), Qt::LeftButton);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(label()->text(), QStringLiteral("00000000"));
  }

  void theDefaultReportIsAModalErrorBox() {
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
    QTest::mouseClick(button(ControlId::Button1), Qt::LeftButton);
    QTest::mouseClick(button(ControlId::Button3), Qt::LeftButton);
    closer.stop();
    QCOMPARE(shown, QString::fromStdString("File not found: " + lpt::ContentPath));
    QCOMPARE(icon, QMessageBox::Critical);
  }

  void hidingAndShowingSwitchOffAndGreyTheSpiButtonsAgain() {
    QTest::mouseClick(button(ControlId::Button1), Qt::LeftButton);
    trace().Clear();
    view_->hide();
    view_->show();
    QCOMPARE(supplyWrites(), (std::vector<uint8_t>{0x00, 0x00}));
    QVERIFY(!lpt::ActiveSimPort()->socket().pins().vcc);
    QVERIFY(!button(ControlId::Button2)->isEnabled());
    QVERIFY(!button(ControlId::Button3)->isEnabled());
  }

  void closingSwitchesTheSocketOff() {
    QTest::mouseClick(button(ControlId::Button1), Qt::LeftButton);
    QVERIFY(lpt::ActiveSimPort()->socket().pins().vcc);
    trace().Clear();
    QVERIFY(view_->close());
    QCOMPARE(supplyWrites(), (std::vector<uint8_t>{0x00}));
    QVERIFY(!lpt::ActiveSimPort()->socket().pins().vcc);
  }

  void theMemoShowsTheTableAndTakesTyping() {
    view_->Dispatch([&] { form_->Button6Click(); });
    auto* memo = qobject_cast<QPlainTextEdit*>(view_->widgetFor(ControlId::Memo1));
    const QStringList lines = memo->toPlainText().split('\n');
    QCOMPARE(lines.size(), 17);  // sixteen lines, each with its break
    QCOMPARE(lines[0].size(), 80);
    QCOMPARE(form_->control(ControlId::Memo1).text.size(), size_t{1312});

    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "x");
    const std::string& text = form_->control(ControlId::Memo1).text;
    QCOMPARE(text.size(), size_t{1313});
    QCOMPARE(text.back(), 'x');
  }
};

QTEST_MAIN(QtFormViewTest)
#include "QtFormViewTest.moc"
