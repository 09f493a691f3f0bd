#include "hardware/nthard.h"

#include <cstdio>
#include <exception>

#include "hardware/DirectPort.h"
#include "hardware/NTPort.h"
#include "hardware/PortSetup.h"
#include "hardware/SimPort.h"
#include "hardware/TimeSource.h"
#include "sim/SimConfig.h"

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

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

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
  return Hex(PortRangeFirst) + ".." + Hex(PortRangeLast);
}

void UsePortBackend(std::unique_ptr<PortBackend> backend) {
  portSetup.backend = std::move(backend);
  ActivePort = portSetup.backend ? portSetup.backend.get() : &noPort;
}

bool PortIoFaults() {
  switch (portSetup.choice.kind) {
    case PortChoice::Kind::Sim: {
      SimPort* sim = ActiveSimPort();
      return sim != nullptr && sim->config().probeFault;
    }
    case PortChoice::Kind::Ppdev:
      return false;  // the device needs no port instruction
    case PortChoice::Kind::Auto:
    case PortChoice::Kind::Direct:
      break;
  }
  return DirectReadFaults();
}

void ConfigurePorts(const PortChoice& choice) {
  ResetPorts();
  if (choice.base == 0 || choice.base > 0xFFFF - 2) {
    throw UsageError("port base " + Hex(choice.base) + ": expected 1 to 0xFFFD");
  }
  std::unique_ptr<PortBackend> backend;
  SimPort* sim = nullptr;
  if (choice.kind == PortChoice::Kind::Sim) {
    try {
      auto simulated = std::make_unique<SimPort>(sim::ParseSimConfig(choice.sim));
      sim = simulated.get();
      backend = std::move(simulated);
    } catch (const UsageError& error) {
      throw UsageError("--port sim:" + choice.sim + ": " + error.what());
    }
  } else {
    backend = MakeHardwarePort(choice);
  }

  portSetup.choice = choice;
  portSetup.configured = true;
  PortRangeFirst = choice.base;
  PortRangeLast = choice.base + 2u;
  UsePortBackend(std::move(backend));
  if (sim != nullptr) {
    SetTimeSource(&sim->time());
    installedTimeSource = true;
  }
}

const PortChoice& ConfiguredPorts() {
  return portSetup.choice;
}

std::string PortAccessReport() {
  std::string report = "port: " + ActivePort->Describe() + "\n";
  report += "probe: ";
  if (!portSetup.probeRan) {
    report += "not run\n";
  } else {
    const bool simulated = portSetup.choice.kind == PortChoice::Kind::Sim;
    if (simulated) {
      // The simulated socket needs no port rights; probe=fault stands in for a fault.
      report +=
          NeedsPortDriver ? "fault simulated (probe=fault)\n" : "not needed (simulated socket)\n";
    } else {
      report += NeedsPortDriver ? "port 0x71 read faulted\n" : "port 0x71 read completed\n";
    }
  }
  report += "driver: " + portSetup.driverState + "\n";
  report += "driver source: " + (PortDriverSource.empty() ? "none" : PortDriverSource) + "\n";
  if (!portSetup.failures.empty()) {
    report += "failed attempts:\n";
    size_t start = 0;
    while (start < portSetup.failures.size()) {
      size_t end = portSetup.failures.find('\n', start);
      if (end == std::string::npos) end = portSetup.failures.size();
      report += "  " + portSetup.failures.substr(start, end - start) + "\n";
      start = end + 1;
    }
  }
  return report;
}

namespace {

bool StartPortAccess() {
  if (portSetup.choice.kind == PortChoice::Kind::Ppdev) return StartPpdevOnly();

  NeedsPortDriver = PortIoFaults();
  portSetup.probeRan = true;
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
  return portSetup.started;
}

void nthardShutDown() {
  GiveBackDriver();
  ReleasePlatformPorts();
  // After a failed start nothing reached the chip: its file stays untouched.
  SimPort* sim = portSetup.started ? ActiveSimPort() : nullptr;
  portSetup.imageStoreFailure.clear();
  if (sim != nullptr) {
    try {
      sim->StoreImage();
    } catch (const std::exception& error) {
      portSetup.imageStoreFailure = error.what();
    }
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
  if (installedTimeSource) {
    SetTimeSource(nullptr);
    installedTimeSource = false;
  }
  UsePortBackend(nullptr);
  portSetup = PortSetup{};
  NeedsPortDriver = false;
  PortsEnabled = false;
}

}  // namespace lpt
