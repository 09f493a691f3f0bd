#pragma once
// Qt as the program entry's toolkit: the application object, the window's
// message loop, and a box for a failure once the application exists (option
// errors come before it and go to stderr alone).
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
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> application_;
};

}  // namespace lpt
