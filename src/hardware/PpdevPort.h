#pragma once
// Linux ppdev: the kernel's parallel-port device (/dev/parportN), claimed
// exclusively. Register bytes pass through unchanged: the kernel applies no
// inversion, so the line layer's bits mean the same as with direct access.
#include <cstdint>
#include <string>
#include <utility>

#include "hardware/PortBackend.h"

namespace lpt {

class PpdevPort final : public PortBackend {
 public:
  explicit PpdevPort(std::string device) : device_(std::move(device)) {}
  ~PpdevPort() override { Close(); }
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  // Opens the device and claims it (PPEXCL, then PPCLAIM). The report names
  // the device held, or the step that failed and the system's reason.
  bool Open(std::string& report) override;
  // Releases the port (PPRELEASE) and closes the device; nothing when closed.
  void Close() override;
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& device() const { return device_; }

  // Data and control are written, status and control read, through the
  // device; other ports read 0xFF and ignore writes. Throws PortFault when
  // the device is closed or an access fails.
  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;
  std::string Describe() const override { return "ppdev " + device_; }

 private:
  // "" when the device is open and claimed, else the failed step and why.
  std::string OpenDevice();

  std::string device_;
  int fd_ = -1;
};

}  // namespace lpt
