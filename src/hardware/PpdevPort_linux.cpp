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

enum Register : uint16_t {
  kData = kLptBase,
  kStatus = kLptBase + 1,
  kControl = kLptBase + 2,
};

std::string Failed(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

std::string PpdevPort::Open() {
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
  unsigned long request;
  switch (port) {
    case kData:
      request = PPRDATA;
      break;
    case kStatus:
      request = PPRSTATUS;
      break;
    case kControl:
      request = PPRCONTROL;
      break;
    default:
      return 0xFF;
  }
  unsigned char value = 0;
  if (fd_ < 0 || ::ioctl(fd_, request, &value) != 0) {
    throw PortFault("ppdev " + device_ + ": " + (fd_ < 0 ? "device not open" : Failed("read")));
  }
  return value;
}

void PpdevPort::Write(uint16_t port, uint8_t value) {
  unsigned long request;
  switch (port) {
    case kData:
      request = PPWDATA;
      break;
    case kControl:
      request = PPWCONTROL;
      break;
    default:
      return;  // the status register has nothing to write
  }
  unsigned char byte = value;
  if (fd_ < 0 || ::ioctl(fd_, request, &byte) != 0) {
    throw PortFault("ppdev " + device_ + ": " + (fd_ < 0 ? "device not open" : Failed("write")));
  }
}

}  // namespace lpt
