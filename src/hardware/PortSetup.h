#pragma once
// What the shared port start-up (nthard.cpp) and each platform's driver
// step (nthard_win32.cpp, nthard_linux.cpp) say to each other.
#include <memory>
#include <string>

#include "hardware/PortBackend.h"
#include "hardware/PortChoice.h"

namespace lpt {

struct PortSetup {
  PortChoice choice;
  bool configured = false;
  std::unique_ptr<PortBackend> backend;  // what ActivePort points at
  bool started = false;                  // nthardStartUp succeeded
  bool probeRan = false;
  std::string driverState = "not started";  // for the report
  std::string failures;                     // attempts that failed, one per line
  // Why there is no access, for a window to show where the platform's
  // start-up has not shown it itself; empty otherwise.
  std::string noAccessText;
  std::string imageStoreFailure;  // why the last shut-down did not store the image
};
extern PortSetup portSetup;

// Makes backend the one every access goes to.
void UsePortBackend(std::unique_ptr<PortBackend> backend);
// "0x378..0x37A": the range the driver opens.
std::string PortRangeText();

// Platform halves.
// The real port for auto, direct and ppdev; UsageError where the kind does
// not exist on this system.
std::unique_ptr<PortBackend> MakeHardwarePort(const PortChoice& choice);
// The ppdev kind's start-up: no probe, only the device. False: reported.
bool StartPpdevOnly();
// The probe faulted and LoadPortDriver found nothing: what remains to try,
// or the report of the failure. False: the program must end with exit 2.
bool DriverRefused();
// The driver state once EnablePorts has been called, for the report.
std::string DriverGranted();
// Gives back what the platform's start-up holds beyond the driver (ppdev).
void ReleasePlatformPorts();

}  // namespace lpt
