#pragma once
// What to do about a refused port access, fitted to what was tried and by
// whom: the advice under the list of failed attempts. Kept apart from the
// system calls so that each case can be tried as any user.
#include <string>

namespace lpt {

// What was found at the ppdev device's path after it failed.
enum class DeviceState {
  Missing,       // no such file: no driver loaded, or no port
  NoPermission,  // there, but this user may not open it
  Refused,       // there and openable, but the claim failed (held by another driver)
};

struct AccessAttempts {
  bool root = false;         // the process runs as root
  bool directTried = false;  // the probe faulted and the kernel refused the range (ioperm)
  // The kernel has direct port access at all (ioperm), so root might get it.
  bool kernelHasDirect = true;
  std::string device;  // the ppdev device tried; empty when none was
  DeviceState deviceState = DeviceState::Missing;
  std::string deviceGroup;  // the group owning the device, when it is there
};

// One or more lines, each ending in a newline. Names the device that was
// tried; suggests root only to a user who is not root, where direct access
// was refused and the kernel has it.
std::string AccessAdvice(const AccessAttempts& attempts);

}  // namespace lpt
