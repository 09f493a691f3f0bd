#include "ui/win32/Win32Toolkit.h"

#include "win32kit/WideText.h"
#include "ui/win32/Win32FormView.h"

namespace lpt {

namespace {
constexpr const wchar_t* kMessageTitle = L"lpt-eeprom-gui";
}  // namespace

void Win32Toolkit::StartUp() {
  Win32FormView::RegisterWindowClass(instance_);
}

void Win32Toolkit::RunWindow(TForm1& form) {
  Win32FormView view(form, instance_);
  view.Run();
}

void Win32Toolkit::ShowMessage(const std::string& text, bool isError) {
  MessageBoxW(nullptr, WideFromMessage(text).c_str(), kMessageTitle,
              MB_OK | (isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace lpt
