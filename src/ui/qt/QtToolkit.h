#pragma once
// Qt as the program entry's toolkit: the application object, the window's
// message loop, and a box for a failure, also for a bad option found before
// start-up (on stderr too, and there alone where no display is at hand).
#include <QApplication>
#include <memory>

#include "ui/ProgramEntry.h"

namespace lpt {

class QtToolkit : public WindowToolkit {
 public:
  QtToolkit(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  void StartUp() override;
  void RunWindow(TForm1& form) override;
  void ShowMessage(const std::string& text, bool isError) override;

 private:
  void MakeApplication();

  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> application_;
};

}  // namespace lpt
