#pragma once
// The Win32 view of the main window: a top-level window with one native
// child control per TForm1 control, keyboard navigation through
// IsDialogMessage, clicks forwarded to the form's handlers and what changed
// shown after each.
#include <windows.h>

#include <array>
#include <functional>
#include <string>

#include "ui/RunHandler.h"
#include "ui/TForm1.h"

namespace lpt {

// The window class, as the form's class is named.
inline constexpr const wchar_t* kFormWindowClass = L"TForm1";

class Win32FormView {
 public:
  Win32FormView(TForm1& form, HINSTANCE instance);
  ~Win32FormView();
  Win32FormView(const Win32FormView&) = delete;
  Win32FormView& operator=(const Win32FormView&) = delete;

  // Registers the window class once per process (before any window).
  static void RegisterWindowClass(HINSTANCE instance);

  // Shows the window (which runs FormShow) and runs the message loop until
  // the window has been closed and destroyed.
  void Run();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void Dispatch(const std::function<void()>& handler);
  void Refresh();
  void FitLabel(const Control& control);
  void ReportError(const std::string& message);

  TForm1& form_;
  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND lastFocus_ = nullptr;
  bool applying_ = false;
  HFONT formFont_ = nullptr;
  HFONT memoFont_ = nullptr;
  std::array<HWND, kControlCount> controls_{};
  std::array<uint32_t, kControlCount> shown_{};
  std::wstring errorTitle_;
};

}  // namespace lpt
