#include <windows.h>

#include <cstdio>

#include "hardware/DirectPort.h"
#include "hardware/NTPort.h"
#include "hardware/PortSetup.h"
#include "hardware/nthard.h"

namespace lpt {

namespace {

constexpr UINT kErrorBoxFlags = MB_TASKMODAL | MB_ICONERROR | MB_OK;
static_assert(kErrorBoxFlags == 0x2010);

}  // namespace

std::unique_ptr<PortBackend> MakeHardwarePort(const PortChoice& choice) {
  if (choice.kind == PortChoice::Kind::Ppdev) {
    throw UsageError("--port ppdev: the ppdev device exists on Linux only; use auto or direct");
  }
  return std::make_unique<DirectPort>(choice.base);
}

bool StartPpdevOnly() {
  return false;
}  // never configured on Windows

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
