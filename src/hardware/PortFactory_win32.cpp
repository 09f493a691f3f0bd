#include "hardware/InpOutPort.h"
#include "hardware/PortFactory.h"

namespace lpt {

std::unique_ptr<PortBackend> MakeDevicePort(const std::string&) {
  throw UsageError("--port ppdev: the ppdev device exists on Linux only; use auto or direct");
}

std::unique_ptr<PortBackend> MakeInpOutPort(uint16_t base) {
  return std::make_unique<InpOutPort>(base);
}

}  // namespace lpt
