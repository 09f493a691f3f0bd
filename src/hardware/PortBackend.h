#pragma once
// The seam under PortRead/PortWrite: one backend, chosen once at start-up.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace lpt {

// Register addresses of the first parallel port. Backends map them onto the
// card's real base (--base) or onto the simulated socket.
inline constexpr uint16_t kLptBase = 0x378;

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  virtual uint8_t Read(uint16_t port) = 0;
  virtual void Write(uint16_t port, uint8_t value) = 0;
  // What a person is told the backend is ("direct 0x378", "ppdev /dev/parport0", "sim 25040").
  virtual std::string Describe() const = 0;
};

// A port access that cannot complete (a device gone, a simulated fault).
// It reaches the command that made the access, like any run-time error.
class PortFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lpt
