#pragma once
// Raw port read and write, the privilege probe, and the start-up and
// shut-down steps that open and give back the port range.
#include <cstdint>
#include <memory>
#include <string>

#include "hardware/PortBackend.h"
#include "hardware/PortSpec.h"

namespace lpt {

// The backend every port access goes to; set once by ConfigurePorts.
extern PortBackend* ActivePort;

// One byte from the port given by the low 16 bits of port.
inline uint8_t PortRead(uint32_t port) { return ActivePort->Read(static_cast<uint16_t>(port)); }
inline void PortWrite(uint32_t port, uint8_t value) {
  ActivePort->Write(static_cast<uint16_t>(port), value);
}

// True when the probe faulted and a driver was needed.
extern bool NeedsPortDriver;
// True once start-up has called EnablePorts, whatever that call did.
extern bool PortsEnabled;

// One direct read of port 0x71 inside a fault handler: true when it faulted.
// Under the simulated socket: false, or true with the option probe=fault.
bool PortIoFaults();

// Chooses the backend before start-up, checking every option (a sim chip,
// its image file): throws UsageError before any port access.
void ConfigurePorts(const PortSpec& spec);
const PortSpec& ConfiguredPorts();

// Lines for the start-up report: probe result, driver state, backend.
std::string PortAccessReport();

// False when port access cannot be had: the error has been shown (the box
// "Error load NTPort!" on Windows, the attempts and the remedy on stderr on
// Linux) and the program must end with exit code 2.
bool nthardStartUp();
void nthardShutDown();

// Drops the configured backend (tests that configure several in one process).
void ResetPorts();

}  // namespace lpt
