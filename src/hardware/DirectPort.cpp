#include "hardware/DirectPort.h"

namespace lpt {

__attribute__((noinline, cold)) void ThrowDirectAccessFault(const char* access, uint16_t port) {
  throw PortFault(std::string(access) + " port " + HexText(port) +
                  " faulted: this process may not use the port (" + DirectAccessFaultReason() +
                  ")");
}

}  // namespace lpt
