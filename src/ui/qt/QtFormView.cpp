#include "ui/qt/QtFormView.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <algorithm>

#include "ui/CaptionFit.h"

namespace lpt {

namespace {

QFont PixelFont(const QString& family, int pixelSize) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// The model's memo lines end in CR LF, as the Windows edit control wants;
// Qt's text box takes plain LF.
QString ToQtText(const std::string& text) {
  QString result = QString::fromStdString(text);
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return result;
}

std::string FromQtText(const QString& text) {
  QString result = text;
  result.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return result.toStdString();
}

// Measures with the style of the view's own push buttons.
class QtCaptionMeasure final : public CaptionMeasure {
 public:
  explicit QtCaptionMeasure(const QPushButton& button) : button_(button) {}

  bool HasFace(const std::string& face) const override {
    return QFontDatabase::hasFamily(QString::fromStdString(face));
  }

  int ButtonWidth(const std::string& face, int pixelSize,
                  const std::string& caption) const override {
    const QFontMetrics metrics(PixelFont(QString::fromStdString(face), pixelSize));
    const QString text = QString::fromStdString(caption);
    QStyleOptionButton option;
    option.initFrom(&button_);
    option.text = text;
    option.fontMetrics = metrics;
    const QSize content(metrics.horizontalAdvance(text), metrics.height());
    return button_.style()
        ->sizeFromContents(QStyle::CT_PushButton, &option, content, &button_)
        .width();
  }

 private:
  const QPushButton& button_;
};

}  // namespace

QtFormView::QtFormView(TForm1& form, QWidget* parent) : QWidget(parent), form_(form) {
  report_ = [this](const std::string& message) {
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                          QString::fromStdString(message));
  };
  setWindowTitle(QString::fromUtf8(kFormCaption));
  move(kFormLeft, kFormTop);
  resize(kFormWidth, kFormHeight);
  QPalette background = palette();
  background.setColor(QPalette::Window, background.color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);
  CreateControls();
  ChooseFonts();
  Refresh();
}

void QtFormView::CreateControls() {
  for (const Control& control : form_.controls()) {
    QWidget* widget = nullptr;
    const ControlId id = control.id;
    switch (control.kind) {
      case ControlKind::PushButton: {
        auto* button = new QPushButton(this);
        connect(button, &QPushButton::clicked, this,
                [this, id] { Dispatch([this, id] { form_.Click(id); }); });
        widget = button;
        break;
      }
      case ControlKind::Label: {
        auto* label = new QLabel(this);
        label->setFocusPolicy(Qt::NoFocus);
        widget = label;
        break;
      }
      case ControlKind::Edit: {
        auto* edit = new QLineEdit(this);
        connect(edit, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { form_.TextEdited(id, text.toStdString()); });
        widget = edit;
        break;
      }
      case ControlKind::Memo: {
        auto* memo = new QPlainTextEdit(this);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, id, memo] {
          // Only the operator's typing; Refresh's own changes are already the form's.
          if (!memo->signalsBlocked()) form_.TextEdited(id, FromQtText(memo->toPlainText()));
        });
        widget = memo;
        break;
      }
    }
    widget->setObjectName(QString::fromLatin1(control.name));
    widget->setGeometry(control.left, control.top, control.width, control.height);
    widget->setVisible(control.visible);
    widgets_[static_cast<size_t>(id)] = widget;
    shown_[static_cast<size_t>(id)] = control.revision - 1;  // forces the first Refresh
  }

  std::vector<const Control*> tabStops;
  for (const Control& control : form_.controls()) {
    if (control.tabOrder != kNoTabStop) tabStops.push_back(&control);
  }
  std::sort(tabStops.begin(), tabStops.end(),
            [](const Control* a, const Control* b) { return a->tabOrder < b->tabOrder; });
  for (size_t i = 1; i < tabStops.size(); ++i) {
    setTabOrder(widgetFor(tabStops[i - 1]->id), widgetFor(tabStops[i]->id));
  }
}

void QtFormView::ChooseFonts() {
  const QtCaptionMeasure measure(*static_cast<QPushButton*>(widgetFor(ControlId::Button1)));
  const FontFit fit =
      FitCaptions(form_, width(), measure, kFormFaces,
                  QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString());
  const QString family = QString::fromStdString(fit.face);
  setFont(PixelFont(family, fit.pixelSize));
  for (const Control& control : form_.controls()) {
    widgetFor(control.id)->resize(fit.widths[static_cast<size_t>(control.id)], control.height);
  }
  QFont memoFont(QString::fromStdString(FirstInstalledFace(
      kMemoFaces, measure,
      QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString())));
  memoFont.setPixelSize(kMemoFont.pixelHeight);
  memoFont.setStyleHint(QFont::TypeWriter);
  widgetFor(ControlId::Memo1)->setFont(memoFont);
  fontChoice_ = {family, fit.pixelSize};
}

void QtFormView::ApplyText(const Control& control) {
  QWidget* widget = widgetFor(control.id);
  const QString text = QString::fromStdString(control.text);
  switch (control.kind) {
    case ControlKind::PushButton:
      static_cast<QPushButton*>(widget)->setText(text);
      break;
    case ControlKind::Label: {
      auto* label = static_cast<QLabel*>(widget);
      label->setText(text);
      if (control.autoSize) label->resize(label->sizeHint().width(), control.height);
      break;
    }
    case ControlKind::Edit:
      static_cast<QLineEdit*>(widget)->setText(text);
      break;
    case ControlKind::Memo: {
      auto* memo = static_cast<QPlainTextEdit*>(widget);
      const QSignalBlocker quiet(memo);
      memo->setPlainText(ToQtText(control.text));
      break;
    }
  }
}

void QtFormView::Refresh() {
  for (const Control& control : form_.controls()) {
    uint32_t& shown = shown_[static_cast<size_t>(control.id)];
    if (shown == control.revision) continue;
    ApplyText(control);
    QWidget* widget = widgetFor(control.id);
    widget->setEnabled(control.enabled);
    widget->setVisible(control.visible);
    shown = control.revision;
  }
}

void QtFormView::Dispatch(const std::function<void()>& handler) {
  RunHandler(handler, report_);
  Refresh();
}

// Only the program's own showing and hiding count, as on Windows: a window
// manager minimising or restoring the window switches nothing.
void QtFormView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (!outerSizeFitted_) {
    outerSizeFitted_ = true;
    QTimer::singleShot(0, this, [this] { FitOuterSize(); });
  }
  Dispatch([this] { form_.FormShow(); });
}

void QtFormView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  Dispatch([this] { form_.FormHide(); });
}

// The designed size is the outer one; a window manager's frame comes off the
// client area.
void QtFormView::FitOuterSize() {
  const QSize frame = frameGeometry().size() - geometry().size();
  if (!frame.isEmpty()) resize(kFormWidth - frame.width(), kFormHeight - frame.height());
}

}  // namespace lpt
