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
  std::string probeOutcome;                 // the backend's words for the probe's result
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
// Start-up found no access (the attempts are in failures): says so where
// the platform says it. Always false: the program must end with exit 2.
bool ReportNoAccess();
// The probe faulted and LoadPortDriver found nothing: what remains to try,
// or the report of the failure. False: the program must end with exit 2.
bool DriverRefused();
// The driver state once EnablePorts has been called, for the report.
std::string DriverGranted();
// Gives back what the platform's driver chain holds beyond the driver and
// the backend (a ppdev device held under the simulated socket).
void ReleasePlatformPorts();

}  // namespace lpt
