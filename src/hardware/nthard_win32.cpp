#include <windows.h>

#include <cstdio>

#include "hardware/NTPort.h"
#include "hardware/PortSetup.h"
#include "hardware/nthard.h"

namespace lpt {

namespace {

constexpr UINT kErrorBoxFlags = MB_TASKMODAL | MB_ICONERROR | MB_OK;
static_assert(kErrorBoxFlags == 0x2010);

}  // namespace

bool ReportNoAccess() {
  // Only a backend that opens a device of its own gets here (none is built
  // on Windows yet): no box of the driver's, so the window shows this text.
  portSetup.driverState = "failed";
  portSetup.noAccessText = "No access to the parallel port:\n" + portSetup.failures;
  std::fputs(portSetup.noAccessText.c_str(), stderr);
  return false;
}

bool DriverRefused() {
  portSetup.driverState = "failed";
  // The text and the attempts go to stderr; only the window's operator gets
  // the box, which waits for a click that a script could never give.
  std::fprintf(stderr, "Error load NTPort!\n%s", portSetup.failures.c_str());
  if (StartFailureBox) MessageBoxA(nullptr, "Error load NTPort!", "Error", kErrorBoxFlags);
  return false;
}

std::string DriverGranted() {
  return "loaded from " + PortDriverSource + ", ports " + PortRangeText() + " enabled";
}

void ReleasePlatformPorts() {}

}  // namespace lpt
