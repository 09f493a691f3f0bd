#include "win32kit/ViewWindow.h"

namespace lpt {

namespace {

constexpr const wchar_t* kViewProperty = L"lpt.ViewWindow";

}  // namespace

ViewWindow::~ViewWindow() {
  // A window that outlives its object must not reach it any more.
  if (window_ != nullptr) Unbind();
}

HWND ViewWindow::Create(DWORD exStyle, const wchar_t* windowClass, const wchar_t* caption,
                        DWORD style, int x, int y, int width, int height, HWND parent,
                        HINSTANCE instance) {
  // The base's address, which WindowProc casts back: with more than one
  // base class it is not the derived object's.
  ViewWindow* self = this;
  return CreateWindowExW(exStyle, windowClass, caption, style, x, y, width, height, parent, nullptr,
                         instance, self);
}

void ViewWindow::Subclass(HWND control) {
  window_ = control;
  SetPropW(control, kViewProperty, this);
  original_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc)));
}

LRESULT ViewWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  if (original_ != nullptr) return CallWindowProcW(original_, window_, message, wParam, lParam);
  return DefWindowProcW(window_, message, wParam, lParam);
}

void ViewWindow::Unbind() {
  RemovePropW(window_, kViewProperty);
  if (original_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
  }
  window_ = nullptr;
}

LRESULT CALLBACK ViewWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetPropW(window, kViewProperty, create->lpCreateParams);
  }
  auto* view = static_cast<ViewWindow*>(GetPropW(window, kViewProperty));
  if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (view->window_ == nullptr) view->window_ = window;
  if (message == WM_NCDESTROY) {
    const WNDPROC original = view->original_;
    view->Unbind();
    if (original != nullptr) return CallWindowProcW(original, window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return view->Handle(message, wParam, lParam);
}

}  // namespace lpt
