#pragma once
// The Win32 view of the main window: a top-level window with one native
// child control per TForm1 control, keyboard navigation through
// IsDialogMessage, clicks forwarded to the form's handlers and what changed
// shown after each.
#include <windows.h>

#include <array>
#include <functional>
#include <span>
#include <string>

#include "ui/RunHandler.h"
#include "ui/TForm1.h"
#include "win32kit/ViewWindow.h"

namespace lpt {

// The window class, as the form's class is named.
inline constexpr const wchar_t* kFormWindowClass = L"TForm1";

struct Win32FontChoice {
  std::string face;
  int pixelSize = 0;
};

class Win32FormView : public ViewWindow {
 public:
  Win32FormView(TForm1& form, HINSTANCE instance);
  // With the window font taken from faces (best first) in place of the
  // faces nearest to MS Sans Serif.
  Win32FormView(TForm1& form, HINSTANCE instance, std::span<const char* const> faces);
  ~Win32FormView() override;
  Win32FormView(const Win32FormView&) = delete;
  Win32FormView& operator=(const Win32FormView&) = delete;

  // Registers the window class once per process (before any window).
  static void RegisterWindowClass(HINSTANCE instance);

  // Shows the window (which runs FormShow) and runs the message loop until
  // the window has been closed and destroyed.
  void Run();

  HWND controlFor(ControlId id) const { return controls_[static_cast<size_t>(id)]; }
  // The window's font: the face and character height it settled on.
  const Win32FontChoice& fontChoice() const { return fontChoice_; }

 private:
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ChooseFonts(std::span<const char* const> faces);
  void CreateControls();
  void Dispatch(const std::function<void()>& handler);
  void Refresh();
  void FitLabel(const Control& control);
  void ReportError(const std::string& message);

  TForm1& form_;
  HINSTANCE instance_;
  HWND lastFocus_ = nullptr;
  bool applying_ = false;
  HFONT formFont_ = nullptr;
  HFONT memoFont_ = nullptr;
  std::array<HWND, kControlCount> controls_{};
  std::array<int, kControlCount> widths_{};
  Win32FontChoice fontChoice_;
  std::array<uint32_t, kControlCount> shown_{};
  std::wstring errorTitle_;
};

}  // namespace lpt
