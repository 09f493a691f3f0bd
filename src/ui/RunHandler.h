#pragma once
// The one place where a view meets the errors of the window's handlers.
#include <functional>
#include <string>

namespace lpt {

// Shows an error's message to the operator (a modal box in the views).
using ErrorReporter = std::function<void(const std::string& message)>;

// Runs one handler. An error it raises (a file error, a range check, a port
// that stopped answering) goes to report and no further, so the window stays
// usable; nothing the handler did before the failure is undone. False when
// the handler failed.
bool RunHandler(const std::function<void()>& handler, const ErrorReporter& report);

}  // namespace lpt
