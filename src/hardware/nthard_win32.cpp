#include <windows.h>

#include <cstdio>
#include <memory>

#include "hardware/InpOutPort.h"
#include "hardware/NTPort.h"
#include "hardware/PortFactory.h"
#include "hardware/PortSetup.h"
#include "hardware/nthard.h"

namespace lpt {

namespace {

constexpr UINT kErrorBoxFlags = MB_TASKMODAL | MB_ICONERROR | MB_OK;
static_assert(kErrorBoxFlags == 0x2010);

// Under the simulated socket with probe=fault the second driver is opened
// for real, to walk the driver chain, while the traffic stays on the socket.
std::unique_ptr<PortBackend> heldDriver;

// inpout32.dll, opened; nullptr with the failed attempt recorded.
std::unique_ptr<PortBackend> OpenSecondDriver() {
  std::unique_ptr<PortBackend> driver = MakeInpOutPort(portSetup.choice.base);
  std::string report;
  if (!driver->Open(report)) {
    portSetup.failures += report + "\n";
    return nullptr;
  }
  portSetup.driverState = std::string(kInpOutLibrary) + " " + report;
  return driver;
}

}  // namespace

bool ReportNoAccess() {
  // A backend that opens a driver of its own (inpout) gets here: no box of
  // ntport's, so the window shows this text.
  portSetup.driverState = "failed";
  portSetup.noAccessText = "No access to the parallel port:\n" + portSetup.failures;
  std::fputs(portSetup.noAccessText.c_str(), stderr);
  return false;
}

bool DriverRefused() {
  // ntport.dll found nothing usable: the command line and the workbench go
  // on to inpout32.dll; the operator window stops here as it always has.
  const DriverFallback fallback = portSetup.backend->WhenDriverRefused();
  if (portSetup.choice.inpoutAfterNtport && fallback != DriverFallback::None) {
    if (std::unique_ptr<PortBackend> driver = OpenSecondDriver()) {
      if (fallback == DriverFallback::UseDevice) {
        UsePortBackend(std::move(driver));
      } else {
        heldDriver = std::move(driver);
      }
      return true;
    }
  }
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

void ReleasePlatformPorts() {
  heldDriver.reset();
}

}  // namespace lpt
