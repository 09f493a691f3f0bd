#include "ui/RunHandler.h"

#include <exception>

namespace lpt {

bool RunHandler(const std::function<void()>& handler, const ErrorReporter& report) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    report(error.what());
    return false;
  }
}

}  // namespace lpt
