#include "hardware/PortFactory.h"

namespace lpt {

std::unique_ptr<PortBackend> MakeDevicePort(const std::string&) {
  throw UsageError("--port ppdev: the ppdev device exists on Linux only; use auto or direct");
}

}  // namespace lpt
