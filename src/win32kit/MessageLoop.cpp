#include "win32kit/MessageLoop.h"

namespace lpt {

void RunMessageLoop(HWND dialog, const std::function<bool(const MSG&)>& before) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (before && before(message)) continue;
    // The window is destroyed before WM_QUIT arrives.
    if (IsWindow(dialog) && IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace lpt
