#include <fcntl.h>
#include <grp.h>
#include <sys/io.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "hardware/AccessAdvice.h"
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

// Whether the driver chain went on to the ppdev device after the kernel
// refused the range.
bool deviceTried = false;

// What is at the device's path now that opening it failed.
DeviceState StateOf(const std::string& device, std::string& groupName) {
  struct stat info {};
  if (stat(device.c_str(), &info) != 0) return DeviceState::Missing;
  if (const struct group* owner = getgrgid(info.st_gid)) groupName = owner->gr_name;
  if (faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
    return DeviceState::NoPermission;
  }
  return DeviceState::Refused;
}

AccessAttempts WhatWasTried() {
  AccessAttempts attempts;
  attempts.root = geteuid() == 0;
  // A faulting probe sends start-up to the kernel for the range; without a
  // probe the backend was the ppdev device itself.
  attempts.directTried = portSetup.probeRan && NeedsPortDriver;
  // Giving up a range never needs a right, so this call only tells whether
  // the kernel has ioperm at all (no: ENOSYS), which decides whether root
  // could get what this user was refused.
  errno = 0;
  attempts.kernelHasDirect =
      !(attempts.directTried &&
        ioperm(PortRangeFirst, PortRangeLast - PortRangeFirst + 1, 0) != 0 && errno == ENOSYS);
  if (deviceTried || !portSetup.probeRan) {
    attempts.device = portSetup.choice.device;
    attempts.deviceState = StateOf(attempts.device, attempts.deviceGroup);
  }
  return attempts;
}

// The opened device, or nullptr with the failure recorded as an attempt.
std::unique_ptr<PortBackend> OpenDevice() {
  deviceTried = true;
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
                           IndentLines(portSetup.failures, "  ") + AccessAdvice(WhatWasTried());
  std::fputs(text.c_str(), stderr);
  // Only stderr has said it: a window started from a desktop has none.
  portSetup.noAccessText = text;
  portSetup.driverState = "failed";
  return false;
}

bool DriverRefused() {
  deviceTried = false;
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
