#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hardware/PpdevPort.h"

namespace lpt {

namespace {

std::string Failed(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

bool PpdevPort::Open(std::string& report) {
  const std::string why = OpenDevice();
  report = why.empty() ? "ppdev device " + device_ : "ppdev " + device_ + ": " + why;
  return why.empty();
}

std::string PpdevPort::OpenDevice() {
  if (IsOpen()) return "";
  int fd = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Failed("open");
  // Exclusive first: no other parport client may share the lines while a
  // chip command runs.
  if (::ioctl(fd, PPEXCL) != 0) {
    std::string why = Failed("PPEXCL");
    ::close(fd);
    return why;
  }
  if (::ioctl(fd, PPCLAIM) != 0) {
    std::string why = Failed("PPCLAIM");
    ::close(fd);
    return why;
  }
  fd_ = fd;
  return "";
}

void PpdevPort::Close() {
  if (!IsOpen()) return;
  ::ioctl(fd_, PPRELEASE);
  ::close(fd_);
  fd_ = -1;
}

uint8_t PpdevPort::Read(uint16_t port) {
  const std::optional<PortRegister> reg = RegisterAt(port);
  if (!reg) return 0xFF;
  unsigned long request = PPRDATA;
  switch (*reg) {
    case PortRegister::Data:
      request = PPRDATA;
      break;
    case PortRegister::Status:
      request = PPRSTATUS;
      break;
    case PortRegister::Control:
      request = PPRCONTROL;
      break;
  }
  unsigned char value = 0;
  if (fd_ < 0 || ::ioctl(fd_, request, &value) != 0) {
    throw PortFault("ppdev " + device_ + ": " + (fd_ < 0 ? "device not open" : Failed("read")));
  }
  return value;
}

void PpdevPort::Write(uint16_t port, uint8_t value) {
  const std::optional<PortRegister> reg = RegisterAt(port);
  if (!reg) return;
  unsigned long request = PPWDATA;
  switch (*reg) {
    case PortRegister::Data:
      request = PPWDATA;
      break;
    case PortRegister::Control:
      request = PPWCONTROL;
      break;
    case PortRegister::Status:
      return;  // an input: nothing to write
  }
  unsigned char byte = value;
  if (fd_ < 0 || ::ioctl(fd_, request, &byte) != 0) {
    throw PortFault("ppdev " + device_ + ": " + (fd_ < 0 ? "device not open" : Failed("write")));
  }
}

}  // namespace lpt
