#pragma once
// The Win32 API as the program entry's toolkit. The program has no console,
// so option errors and the usage text appear in a message box as well.
#include <windows.h>

#include "ui/ProgramEntry.h"

namespace lpt {

class Win32Toolkit : public WindowToolkit {
 public:
  explicit Win32Toolkit(HINSTANCE instance) : instance_(instance) {}
  void StartUp() override;
  void RunWindow(TForm1& form) override;
  void ShowMessage(const std::string& text, bool isError) override;

 private:
  HINSTANCE instance_;
};

}  // namespace lpt
