#include <cstdio>

#include "hardware/NTPort.h"
#include "hardware/PortFactory.h"
#include "hardware/PortSetup.h"
#include "hardware/nthard.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

// Under the simulated socket with probe=fault the device is opened for
// real, to walk the driver chain, while the traffic stays on the socket.
std::unique_ptr<PortBackend> heldDevice;

constexpr const char* kRemedy =
    "To get access, add your user to group lp for the ppdev device (/dev/parport0; log in "
    "again afterwards), or run as root for direct access.\n";

// The opened device, or nullptr with the failure recorded as an attempt.
std::unique_ptr<PortBackend> OpenDevice() {
  std::unique_ptr<PortBackend> device = MakeDevicePort(portSetup.choice.device);
  std::string report;
  if (!device->Open(report)) {
    portSetup.failures += report + "\n";
    return nullptr;
  }
  portSetup.driverState = report;
  return device;
}

}  // namespace

bool ReportNoAccess() {
  const std::string text = "No access to the parallel port at " + HexText(PortRangeFirst) + ":\n" +
                           IndentLines(portSetup.failures, "  ") + kRemedy;
  std::fputs(text.c_str(), stderr);
  // Only stderr has said it: a window started from a desktop has none.
  portSetup.noAccessText = text;
  portSetup.driverState = "failed";
  return false;
}

bool DriverRefused() {
  portSetup.failures = "direct access: the probe read of port 0x71 faulted\n" + portSetup.failures;
  switch (portSetup.backend->WhenDriverRefused()) {
    case DriverFallback::None:
      break;
    case DriverFallback::UseDevice:
      if (std::unique_ptr<PortBackend> device = OpenDevice()) {
        UsePortBackend(std::move(device));
        return true;
      }
      break;
    case DriverFallback::HoldDevice:
      if ((heldDevice = OpenDevice())) return true;
      break;
  }
  return ReportNoAccess();
}

std::string DriverGranted() {
  return "ioperm granted for " + PortRangeText();
}

void ReleasePlatformPorts() {
  heldDevice.reset();
}

}  // namespace lpt
