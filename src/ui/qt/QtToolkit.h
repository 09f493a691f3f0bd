#pragma once
// Qt as the program entry's toolkit: the application object, the window's
// message loop, and nothing shown for option errors (stderr has them).
#include <QApplication>
#include <memory>

#include "ui/ProgramEntry.h"

namespace lpt {

class QtToolkit : public WindowToolkit {
 public:
  QtToolkit(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  void StartUp() override;
  void RunWindow(TForm1& form) override;
  void ShowMessage(const std::string&, bool) override {}

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> application_;
};

}  // namespace lpt
