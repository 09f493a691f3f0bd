#include "hardware/PortFactory.h"
#include "hardware/PpdevPort.h"

namespace lpt {

std::unique_ptr<PortBackend> MakeDevicePort(const std::string& path) {
  return std::make_unique<PpdevPort>(path);
}

std::unique_ptr<PortBackend> MakeInpOutPort(uint16_t) {
  throw UsageError(
      "--port inpout: inpout32.dll is a Windows driver; on Linux use auto, direct or ppdev");
}

}  // namespace lpt
