#include <cstdio>

#include "hardware/DirectPort.h"
#include "hardware/NTPort.h"
#include "hardware/PortSetup.h"
#include "hardware/PpdevPort.h"
#include "hardware/nthard.h"

namespace lpt {

namespace {

// Under the simulated socket with probe=fault the device is opened for
// real, to walk the driver chain, while the traffic stays on the socket.
std::unique_ptr<PpdevPort> heldDevice;

constexpr const char* kRemedy =
    "To get access, add your user to group lp for the ppdev device (/dev/parport0; log in "
    "again afterwards), or run as root for direct access.\n";

bool ReportNoAccess() {
  char base[16];
  std::snprintf(base, sizeof base, "0x%X", PortRangeFirst);
  std::string text = std::string("No access to the parallel port at ") + base + ":\n";
  size_t start = 0;
  const std::string& failures = portSetup.failures;
  while (start < failures.size()) {
    size_t end = failures.find('\n', start);
    if (end == std::string::npos) end = failures.size();
    text += "  " + failures.substr(start, end - start) + "\n";
    start = end + 1;
  }
  text += kRemedy;
  std::fputs(text.c_str(), stderr);
  // Only stderr has said it: a window started from a desktop has none.
  portSetup.noAccessText = text;
  portSetup.driverState = "failed";
  return false;
}

// The opened device, or nullptr with the failure recorded as an attempt.
std::unique_ptr<PpdevPort> OpenDevice() {
  auto device = std::make_unique<PpdevPort>(portSetup.choice.device);
  std::string why = device->Open();
  if (!why.empty()) {
    portSetup.failures += "ppdev " + device->device() + ": " + why + "\n";
    return nullptr;
  }
  portSetup.driverState = "ppdev device " + device->device();
  return device;
}

}  // namespace

std::unique_ptr<PortBackend> MakeHardwarePort(const PortChoice& choice) {
  if (choice.kind == PortChoice::Kind::Ppdev) return std::make_unique<PpdevPort>(choice.device);
  return std::make_unique<DirectPort>(choice.base);
}

bool StartPpdevOnly() {
  auto* device = static_cast<PpdevPort*>(portSetup.backend.get());
  std::string why = device->Open();
  if (!why.empty()) {
    portSetup.failures += "ppdev " + device->device() + ": " + why + "\n";
    return ReportNoAccess();
  }
  portSetup.driverState = "ppdev device " + device->device();
  return true;
}

bool DriverRefused() {
  portSetup.failures = "direct access: the probe read of port 0x71 faulted\n" + portSetup.failures;
  switch (portSetup.choice.kind) {
    case PortChoice::Kind::Direct:
      break;
    case PortChoice::Kind::Auto:
      if (auto device = OpenDevice()) {
        UsePortBackend(std::move(device));
        return true;
      }
      break;
    case PortChoice::Kind::Sim:
      if ((heldDevice = OpenDevice())) return true;
      break;
    case PortChoice::Kind::Ppdev:
      break;
  }
  return ReportNoAccess();
}

std::string DriverGranted() {
  return "ioperm granted for " + PortRangeText();
}

void ReleasePlatformPorts() {
  heldDevice.reset();
  if (auto* device = dynamic_cast<PpdevPort*>(portSetup.backend.get())) device->Close();
}

}  // namespace lpt
