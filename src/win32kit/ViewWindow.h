#pragma once
// The one thunk from a window procedure to the C++ object that handles the
// window's messages. The object is found through a window property, set at
// the window's first message (WM_NCCREATE, from CreateWindowExW's creation
// parameter) or when an existing control is subclassed. window() holds from
// that first message on, before CreateWindowExW returns, and is reset once
// the window is gone.
#include <windows.h>

namespace lpt {

class ViewWindow {
 public:
  ViewWindow() = default;
  virtual ~ViewWindow();
  ViewWindow(const ViewWindow&) = delete;
  ViewWindow& operator=(const ViewWindow&) = delete;

  HWND window() const { return window_; }

  // The procedure for a window class whose windows are made by Create.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // CreateWindowExW with this object behind the window (its class's
  // procedure must be WindowProc): every message, the first included,
  // comes to Handle.
  HWND Create(DWORD exStyle, const wchar_t* windowClass, const wchar_t* caption, DWORD style, int x,
              int y, int width, int height, HWND parent, HINSTANCE instance);
  // Takes over the messages of a control made elsewhere; what Handle
  // leaves to Default goes on to the control's own procedure.
  void Subclass(HWND control);
  // The message as the window's class handles it.
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
  // Every message but the last (WM_NCDESTROY), which ends the binding.
  virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) = 0;

 private:
  void Unbind();

  HWND window_ = nullptr;
  // A subclassed control's own procedure; nullptr for a window made by Create.
  WNDPROC original_ = nullptr;
};

}  // namespace lpt
