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

namespace lpt {

namespace {

// Faces nearest to the window's "MS Sans Serif" and the memo's "Courier
// New", best first; the first one installed is taken.
const char* const kSansFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "Arial",
                                  "Liberation Sans", "DejaVu Sans"};
const char* const kMonoFaces[] = {"Courier New", "Liberation Mono", "DejaVu Sans Mono"};
// Smallest window font tried before captions are left to clip.
constexpr int kSmallestPixelSize = 8;
// Space kept between a widened control and its right-hand neighbour.
constexpr int kControlGapPx = 4;

QString FirstInstalled(const char* const* faces, size_t count, QFontDatabase::SystemFont fallback) {
  for (size_t i = 0; i < count; ++i) {
    if (QFontDatabase::hasFamily(QString::fromLatin1(faces[i])))
      return QString::fromLatin1(faces[i]);
  }
  return QFontDatabase::systemFont(fallback).family();
}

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

// The width a push button needs to show caption whole in font.
int NeededButtonWidth(const QPushButton& button, const QString& caption, const QFont& font) {
  const QFontMetrics metrics(font);
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = caption;
  option.fontMetrics = metrics;
  const QSize content(metrics.horizontalAdvance(caption), metrics.height());
  return button.style()->sizeFromContents(QStyle::CT_PushButton, &option, content, &button).width();
}

// How wide a control may grow to the right before it meets a control level
// with it, or the window's edge.
int RoomToRight(const TForm1& form, const Control& control, int clientWidth) {
  int limit = clientWidth - kControlGapPx;
  const int right = control.left + control.width;
  for (const Control& other : form.controls()) {
    const bool level =
        other.top < control.top + control.height && control.top < other.top + other.height;
    if (other.id != control.id && level && other.left >= right) {
      limit = std::min(limit, other.left - kControlGapPx);
    }
  }
  return limit - control.left;
}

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
  const QString family =
      FirstInstalled(kSansFaces, std::size(kSansFaces), QFontDatabase::GeneralFont);
  const bool designedFaceInstalled = family == QLatin1String(kFormFont.face);
  int chosen = kFormFont.pixelHeight;
  std::array<int, kControlCount> widths{};
  for (int size = kFormFont.pixelHeight; size >= kSmallestPixelSize; --size) {
    const QFont font = PixelFont(family, size);
    bool fits = true;
    for (const Control& control : form_.controls()) {
      widths[static_cast<size_t>(control.id)] = control.width;
      if (control.kind != ControlKind::PushButton || !control.visible) continue;
      const auto* button = static_cast<QPushButton*>(widgetFor(control.id));
      const int needed = NeededButtonWidth(*button, QString::fromStdString(control.text), font);
      if (needed <= control.width) continue;
      if (needed <= RoomToRight(form_, control, width())) {
        widths[static_cast<size_t>(control.id)] = needed;
      } else {
        fits = false;
      }
    }
    chosen = size;
    // The real face keeps its size and the layout as designed.
    if (fits || designedFaceInstalled) break;
  }

  setFont(PixelFont(family, chosen));
  for (const Control& control : form_.controls()) {
    QWidget* widget = widgetFor(control.id);
    widget->resize(designedFaceInstalled ? control.width : widths[static_cast<size_t>(control.id)],
                   control.height);
  }
  QFont memoFont(FirstInstalled(kMonoFaces, std::size(kMonoFaces), QFontDatabase::FixedFont));
  memoFont.setPixelSize(kMemoFont.pixelHeight);
  memoFont.setStyleHint(QFont::TypeWriter);
  widgetFor(ControlId::Memo1)->setFont(memoFont);
  fontChoice_ = {family, chosen};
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
