#include "ui/win32/Win32Toolkit.h"

#include <atomic>

#include "session/Interrupt.h"
#include "win32kit/WideText.h"
#include "ui/win32/Win32FormView.h"

namespace lpt {

namespace {
constexpr const wchar_t* kMessageTitle = L"lpt-eeprom-gui";
// The window an interrupt closes, posted to from the console's thread.
std::atomic<HWND> interruptTarget{nullptr};
}  // namespace

void Win32Toolkit::StartUp() {
  Win32FormView::RegisterWindowClass(instance_);
}

void Win32Toolkit::RunWindow(TForm1& form) {
  Win32FormView view(form, instance_);
  // The console's Ctrl-C or close closes the window as the operator does.
  interruptTarget.store(view.window());
  SetInterruptWake([] { PostMessageW(interruptTarget.load(), WM_CLOSE, 0, 0); });
  view.Run();
  SetInterruptWake(nullptr);
  interruptTarget.store(nullptr);
}

void Win32Toolkit::ShowMessage(const std::string& text, bool isError) {
  MessageBoxW(nullptr, WideFromMessage(text).c_str(), kMessageTitle,
              MB_OK | (isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace lpt
