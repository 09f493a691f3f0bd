#pragma once
// A failure that ends a workbench command, worded and numbered as the
// command line reports it: the message and the exit code the tool would
// end with (program/ExitCodes.h).
#include <exception>
#include <string>

namespace lpt::workbench {

struct Failure {
  std::string message;
  int exitCode = 0;
};

// The failure an exception stands for. done/total say how far a cancelled
// operation got.
Failure FailureOf(std::exception_ptr error, uint64_t done = 0, uint64_t total = 0);

}  // namespace lpt::workbench
