#include "hardware/PortFactory.h"
#include "hardware/PpdevPort.h"

namespace lpt {

std::unique_ptr<PortBackend> MakeDevicePort(const std::string& path) {
  return std::make_unique<PpdevPort>(path);
}

}  // namespace lpt
