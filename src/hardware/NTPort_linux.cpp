#include <sys/io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hardware/NTPort.h"

namespace lpt {

namespace {

// Linux has no library to hold; the handle marks the kernel's grant.
int kernelGrant;

void GrantRange(uint32_t firstPort, uint32_t lastPort) {
  ioperm(firstPort, lastPort - firstPort + 1, 1);
}

void RevokeRange(uint32_t firstPort, uint32_t lastPort) {
  ioperm(firstPort, lastPort - firstPort + 1, 0);
}

}  // namespace

bool LoadPortDriver() {
  if (PortDriverHandle != nullptr) return false;
  PortDriverFailure.clear();
  const uint32_t count = PortRangeLast - PortRangeFirst + 1;
  if (ioperm(PortRangeFirst, count, 1) != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "ioperm(0x%X, %u): ", PortRangeFirst, count);
    PortDriverFailure = text + std::string(std::strerror(errno)) + "\n";
    return false;
  }
  // Loading only finds out whether the kernel grants the range; the grant
  // itself is EnablePorts's, as the library's is on Windows.
  ioperm(PortRangeFirst, count, 0);
  PortDriverHandle = &kernelGrant;
  EnablePortsEntry = GrantRange;
  DisablePortsEntry = RevokeRange;
  PortDriverSource = "ioperm";
  return true;
}

void UnloadPortDriver() {
  if (PortDriverHandle == nullptr) return;
  PortDriverHandle = nullptr;
  EnablePortsEntry = nullptr;
  DisablePortsEntry = nullptr;
  PortDriverSource.clear();
}

}  // namespace lpt
