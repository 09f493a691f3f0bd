#include "hardware/nthard.h"

#include <exception>

#include "hardware/NTPort.h"
#include "hardware/PortFactory.h"
#include "hardware/PortSetup.h"
#include "hardware/TimeSource.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

// Stands in until a backend is configured, so that a stray access is a
// clear error rather than a call through a null pointer.
class NoPort final : public PortBackend {
 public:
  uint8_t Read(uint16_t) override { throw PortFault("port access before the port was configured"); }
  void Write(uint16_t, uint8_t) override {
    throw PortFault("port access before the port was configured");
  }
  std::string Describe() const override { return "none"; }
};

NoPort noPort;
bool installedTimeSource = false;
bool startFailed = false;  // the last start-up found no access

void GiveBackDriver() {
  if (NeedsPortDriver && PortsEnabled && PortDriverHandle != nullptr) {
    DisablePortsEntry(PortRangeFirst, PortRangeLast);
    UnloadPortDriver();
    portSetup.driverState = "released";
  }
}

}  // namespace

PortBackend* ActivePort = &noPort;
bool NeedsPortDriver = false;
bool PortsEnabled = false;
bool StartFailureBox = false;
PortSetup portSetup;

std::string PortRangeText() {
  return HexText(PortRangeFirst) + ".." + HexText(PortRangeLast);
}

void UsePortBackend(std::unique_ptr<PortBackend> backend) {
  portSetup.backend = std::move(backend);
  ActivePort = portSetup.backend ? portSetup.backend.get() : &noPort;
}

bool PortIoFaults() {
  // A backend without a probe (ppdev) tries no port instruction.
  return ActivePort->ProbeFaults().value_or(false);
}

void ConfigurePorts(const PortChoice& choice) {
  ResetPorts();
  if (choice.base == 0 || choice.base > kHighestPortBase) {
    throw UsageError("port base " + HexText(choice.base) + ": " +
                     NumberExpected(1, kHighestPortBase, true));
  }
  std::unique_ptr<PortBackend> backend = MakePortBackend(choice);
  portSetup.choice = choice;
  portSetup.configured = true;
  PortRangeFirst = choice.base;
  PortRangeLast = choice.base + kPortRegisterCount - 1u;
  UsePortBackend(std::move(backend));
  if (TimeSource* time = ActivePort->WaitTime()) {
    SetTimeSource(time);
    installedTimeSource = true;
  }
}

const PortChoice& ConfiguredPorts() {
  return portSetup.choice;
}

std::string PortAccessReport() {
  std::string report = "port: " + ActivePort->Describe() + "\n";
  report += "probe: " + (portSetup.probeRan ? portSetup.probeOutcome : "not run") + "\n";
  report += "driver: " + portSetup.driverState + "\n";
  report += "driver source: " + (PortDriverSource.empty() ? "none" : PortDriverSource) + "\n";
  // After a failed start the platform's error has listed them already.
  if (!portSetup.failures.empty() && !startFailed) {
    report += "failed attempts:\n" + IndentLines(portSetup.failures, "  ");
  }
  return report;
}

namespace {

bool StartPortAccess() {
  PortBackend& port = *portSetup.backend;
  const std::optional<bool> faults = port.ProbeFaults();
  if (!faults) {
    // The backend reaches the port its own way: no probe, no driver.
    std::string report;
    if (!port.Open(report)) {
      portSetup.failures += report + "\n";
      return ReportNoAccess();
    }
    portSetup.driverState = report;
    return true;
  }

  NeedsPortDriver = *faults;
  portSetup.probeRan = true;
  portSetup.probeOutcome = port.ProbeOutcome(NeedsPortDriver);
  if (!NeedsPortDriver) {
    portSetup.driverState = "not needed";
    return true;
  }
  if (!LoadPortDriver()) {
    portSetup.failures += PortDriverFailure;
    return DriverRefused();
  }
  // Trusted: whatever it did, later accesses show whether the range is open.
  EnablePortsEntry(PortRangeFirst, PortRangeLast);
  PortsEnabled = true;
  portSetup.driverState = DriverGranted();
  return true;
}

}  // namespace

bool nthardStartUp() {
  if (!portSetup.configured) ConfigurePorts(PortChoice{});
  portSetup.noAccessText.clear();
  portSetup.started = StartPortAccess();
  startFailed = !portSetup.started;
  return portSetup.started;
}

void nthardShutDown() {
  GiveBackDriver();
  ReleasePlatformPorts();
  portSetup.imageStoreFailure.clear();
  if (!portSetup.backend) return;
  portSetup.backend->Close();
  // After a failed start nothing reached the chip: its file stays untouched.
  if (!portSetup.started) return;
  try {
    portSetup.backend->StoreAtShutDown();
  } catch (const std::exception& error) {
    portSetup.imageStoreFailure = error.what();
  }
}

const std::string& ImageStoreFailure() {
  return portSetup.imageStoreFailure;
}

const std::string& NoAccessText() {
  return portSetup.noAccessText;
}

void ResetPorts() {
  GiveBackDriver();
  ReleasePlatformPorts();
  if (portSetup.backend) portSetup.backend->Close();
  if (installedTimeSource) {
    SetTimeSource(nullptr);
    installedTimeSource = false;
  }
  UsePortBackend(nullptr);
  portSetup = PortSetup{};
  startFailed = false;
  NeedsPortDriver = false;
  PortsEnabled = false;
}

}  // namespace lpt
