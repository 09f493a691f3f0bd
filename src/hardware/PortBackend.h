#pragma once
// The seam under PortRead/PortWrite: one backend, built once at start-up
// from the port choice (hardware/PortFactory.h). Besides the register
// access, a backend tells the start-up chain what it needs: whether the
// probe decides on the port driver, what to open and give back, what to keep
// at shut-down, which time source waits use.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "chips/Wiring.h"

namespace lpt {

class TimeSource;
namespace sim {
struct Trace;
struct TimingViolation;
}  // namespace sim

// What the driver chain does where the port driver was refused (Linux: the
// kernel refused ioperm; Windows: ntport.dll was not found or not usable).
// The second way is the ppdev device on Linux, inpout32.dll on Windows
// (only where the port choice asks for it, PortChoice::inpoutAfterNtport).
enum class DriverFallback {
  None,        // no access
  UseDevice,   // the second way takes the backend's place
  HoldDevice,  // the second way is opened and held; the traffic stays here
};

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  virtual uint8_t Read(uint16_t port) = 0;
  virtual void Write(uint16_t port, uint8_t value) = 0;
  // What a person is told the backend is ("direct 0x378", "ppdev /dev/parport0", "sim 25040").
  virtual std::string Describe() const = 0;
  // What a person should be told about the backend once it is built, one
  // line each (the simulated socket made an image file, one per socket of
  // a gang board); empty for nothing.
  virtual std::vector<std::string> SetUpNotes() const { return {}; }

  // What start-up and shut-down ask. The defaults fit a backend with nothing
  // to open or give back, such as a test double in memory.

  // The privilege probe as this backend answers it: true when port
  // instructions fault, so that the port driver must open the range. nullopt
  // for a backend that reaches the port its own way (Open) and needs neither
  // the probe nor the driver.
  virtual std::optional<bool> ProbeFaults() { return std::nullopt; }
  // The probe's outcome as the start-up report says it.
  virtual std::string ProbeOutcome(bool faulted) const { return faulted ? "faulted" : "completed"; }
  // For a backend without a probe: opens and claims what it needs. True when
  // ready, with what it now holds in report; false with the failed attempt.
  virtual bool Open(std::string& report) {
    report = "not needed";
    return true;
  }
  virtual DriverFallback WhenDriverRefused() const { return DriverFallback::None; }
  // Gives back what Open took; also after a failed start.
  virtual void Close() {}
  // At a shut-down after a successful start: what must outlive the run (the
  // simulated chip's image). Throws what it could not do.
  virtual void StoreAtShutDown() {}
  // What one register access costs, in nanoseconds, where the backend
  // knows it (the simulated socket's access-ns); nullopt for a real port,
  // which the fast path then times itself (hardware/FastLines.h).
  virtual std::optional<uint64_t> AccessCostNs() const { return std::nullopt; }
  // The time source that waits use while this backend is active; nullptr
  // for real time.
  virtual TimeSource* WaitTime() { return nullptr; }
  // The register trace of a backend that keeps one (the simulated socket);
  // nullptr otherwise.
  virtual sim::Trace* RegisterTrace() { return nullptr; }
  // Where the backend keeps a register trace (the simulated socket): writes
  // it to path as a VCD as the run goes, with the timing rules the host
  // broke marked, and returns true; false where there is no trace. Throws
  // FileError where path cannot be written.
  virtual bool StartTraceFile(const std::string& /*path*/) { return false; }
  // Completes the file that StartTraceFile began (nothing where none was
  // begun); throws FileError.
  virtual void FinishTraceFile() {}
};

// A port access that cannot complete (a device gone, a simulated fault).
// It reaches the command that made the access, like any run-time error.
class PortFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lpt
