#pragma once
// The message loop of a window program's thread.
#include <windows.h>

#include <functional>

namespace lpt {

// Runs the thread's messages until WM_QUIT. While dialog exists, its
// keyboard navigation (Tab, arrows, Enter, Escape) goes through
// IsDialogMessage. before, where given, sees each message first and takes
// it by returning true.
void RunMessageLoop(HWND dialog, const std::function<bool(const MSG&)>& before = {});

}  // namespace lpt
