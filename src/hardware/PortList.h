#pragma once
// The parallel ports this system has, for `lpt-eeprom ports`: so that a
// card's base (a PCI or PCIe card at 0xD010, say) is read off rather than
// guessed. Linux: the kernel's parport list (/proc/sys/dev/parport) and the
// ppdev devices (/dev/parport*). Windows: the LPT ports of the system's
// device list (SetupAPI, loaded by full path from the system folder) with
// the I/O ranges the system gave them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lpt {

struct IoRange {
  uint32_t first = 0;
  uint32_t last = 0;
};

struct ParallelPort {
  std::string name;  // "parport0", "LPT1"
  // Linux: the ppdev device ("" when there is none); Windows: the device's
  // name in the device list ("ECP Printer Port (LPT1)").
  std::string device;
  std::optional<uint32_t> base;  // the registers' base, where known
  // Linux: the ECP registers' base (base-hi), where the port has them;
  // Windows: every I/O range, the base's first.
  std::vector<IoRange> ranges;
  std::string modes;  // Linux: what the kernel says the port can do
};

// Where the lists are read: the real places unless a test points elsewhere.
struct PortListSource {
  std::string devFolder = "/dev";
  std::string procFolder = "/proc/sys/dev/parport";
  // Windows: the device-list library's full path; empty for SystemDir's
  // setupapi.dll.
  std::string deviceLibrary;
};

struct PortListing {
  std::vector<ParallelPort> ports;  // in number order
  // Why the list could not be read at all; empty when it was (even empty).
  std::string problem;
};

PortListing ListParallelPorts(const PortListSource& source = {});

// The listing as `ports` prints it: a table, then how to use a base, or
// why there is none and what to do.
std::string PortListText(const PortListing& listing);

}  // namespace lpt
