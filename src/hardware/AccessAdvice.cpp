#include "hardware/AccessAdvice.h"

namespace lpt {

namespace {

std::string DeviceAdvice(const AccessAttempts& attempts) {
  const std::string& device = attempts.device;
  switch (attempts.deviceState) {
    case DeviceState::Missing: {
      std::string advice = "There is no " + device +
                           ": load the kernel's ppdev driver (modprobe ppdev, as root) and check "
                           "that the port is listed in /proc/sys/dev/parport/";
      // Once it is there, a user needs the device's group as well.
      if (!attempts.root) {
        advice +=
            "; then add your user to the device's group (lp with this program's udev rule) "
            "and log in again";
      }
      return advice + ".\n";
    }
    case DeviceState::NoPermission:
      if (attempts.root) return device + " refused even root: see the reason above.\n";
      return "To use " + device + ", add your user to its group " +
             (attempts.deviceGroup.empty() ? std::string("(ls -l ") + device + ")"
                                           : attempts.deviceGroup) +
             " and log in again.\n";
    case DeviceState::Refused:
      return device +
             " is held by another driver, such as the printer driver lp (rmmod lp, as root, "
             "frees it), or by another program using the port.\n";
  }
  return "";
}

}  // namespace

std::string AccessAdvice(const AccessAttempts& attempts) {
  std::string advice;
  if (!attempts.device.empty()) advice += DeviceAdvice(attempts);
  if (!attempts.directTried) return advice;
  const bool deviceTried = !attempts.device.empty();
  if (attempts.root) {
    // Root was refused the range: a container, a locked-down kernel or one
    // without ioperm. Only ppdev is left.
    advice += deviceTried ? "The kernel refuses direct port access here even to root, so the ppdev "
                            "device is the way to the port.\n"
                          : "The kernel refuses direct port access here even to root: use the "
                            "ppdev device (--port ppdev) instead.\n";
  } else if (!attempts.kernelHasDirect) {
    advice += std::string("This kernel has no direct port access (ioperm), not even for root") +
              (deviceTried ? ".\n" : ": use the ppdev device (--port auto or --port ppdev).\n");
  } else {
    advice += deviceTried ? "Or run it as root for direct port access.\n"
                          : "Run it as root for direct port access, or use the ppdev device "
                            "(--port auto or --port ppdev).\n";
  }
  return advice;
}

}  // namespace lpt
