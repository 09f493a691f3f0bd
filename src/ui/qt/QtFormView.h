#pragma once
// The Qt Widgets view of the main window: native controls made from TForm1's
// state, clicks forwarded to its handlers, and what changed shown after each.
#include <QWidget>
#include <array>
#include <vector>

#include "ui/RunHandler.h"
#include "ui/TForm1.h"

class QFont;

namespace lpt {

// What the view settled on for the window's font where "MS Sans Serif" is
// missing: the nearest sans face, at the largest size up to the form's own
// at which every visible caption fits its (possibly widened) control.
struct QtFontChoice {
  QString family;
  int pixelSize;
};

class QtFormView : public QWidget {
 public:
  explicit QtFormView(TForm1& form, QWidget* parent = nullptr);

  // A modal box by default; tests put their own in.
  void setErrorReporter(ErrorReporter report) { report_ = std::move(report); }
  QWidget* widgetFor(ControlId id) const { return widgets_[static_cast<size_t>(id)]; }
  const QtFontChoice& fontChoice() const { return fontChoice_; }

  // Runs one event's handler through the one error report, then shows what
  // it changed.
  void Dispatch(const std::function<void()>& handler);
  // Brings the native controls up to the form's state.
  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void CreateControls();
  void ChooseFonts();
  void ApplyText(const Control& control);
  void FitOuterSize();

  TForm1& form_;
  ErrorReporter report_;
  std::array<QWidget*, kControlCount> widgets_{};
  std::array<uint32_t, kControlCount> shown_{};
  QtFontChoice fontChoice_;
  bool outerSizeFitted_ = false;
};

}  // namespace lpt
