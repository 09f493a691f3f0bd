#pragma once
// Raw port read and write, the privilege probe, and the start-up and
// shut-down steps that open and give back the port range.
#include <cstdint>
#include <memory>
#include <string>

#include "hardware/PortBackend.h"
#include "hardware/PortChoice.h"

namespace lpt {

// The backend every port access goes to; set once by ConfigurePorts. Until
// then every access throws PortFault.
extern PortBackend* ActivePort;

// One byte from the port given by the low 16 bits of port.
inline uint8_t PortRead(uint32_t port) {
  return ActivePort->Read(static_cast<uint16_t>(port));
}
inline void PortWrite(uint32_t port, uint8_t value) {
  ActivePort->Write(static_cast<uint16_t>(port), value);
}

// True when the probe faulted and a driver was needed.
extern bool NeedsPortDriver;
// True once start-up has called EnablePorts, whatever that call did.
extern bool PortsEnabled;
// Whether a failed start-up also shows its error box and waits until the
// operator has dismissed it (Windows: "Error load NTPort!", caption
// "Error"). The window's program sets it; a console program leaves it off
// and stderr alone says why, so that a script never waits on a box.
extern bool StartFailureBox;

// The configured backend's probe: for direct access one read of port 0x71
// inside a fault handler, true when it faulted; under the simulated socket
// true with the option probe=fault; for ppdev false, no instruction is tried.
bool PortIoFaults();

// Builds the backend before start-up (PortFactory), checking what is left to
// check (a sim chip's image file, ppdev on Windows, the base): throws
// UsageError before any port access. Installs the backend's time source
// where it has one (the simulated socket under virtual time). Replaces an
// earlier configuration.
void ConfigurePorts(const PortChoice& choice);
const PortChoice& ConfiguredPorts();

// Lines for the start-up report: backend, probe result, driver state,
// where the driver came from, and the attempts that failed.
std::string PortAccessReport();

// Probe, then where it faults the driver: ntport.dll on Windows; on Linux
// ioperm, and where that is refused the ppdev device (auto, and the sim's
// driver chain). Configures auto when nothing was configured.
// False when port access cannot be had: the error has been shown (on
// Windows "Error load NTPort!" and the attempts on stderr, and the box where
// StartFailureBox is set; on Linux the attempts and the remedy on stderr)
// and the program must end with exit code 2.
bool nthardStartUp();
// Gives the range back where start-up opened it (DisablePorts, then the
// library is freed), releases a ppdev device, and stores the simulated
// chip's image (a failure is kept for ImageStoreFailure). The backend stays
// configured, so a test can still look at the socket.
void nthardShutDown();
// Why the last shut-down could not store the simulated chip's image (the
// file error's message); empty when it did or had none to store.
const std::string& ImageStoreFailure();
// After a failed start: why, for a window to show in a box where the start-up
// chain has only written it to stderr (Linux); empty where the box is the
// start-up chain's own (Windows).
const std::string& NoAccessText();

// Gives back whatever is held and drops the configured backend and its time
// source (tests that configure several in one process).
void ResetPorts();

}  // namespace lpt
