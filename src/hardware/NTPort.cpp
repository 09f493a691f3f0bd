#include "hardware/NTPort.h"

namespace lpt {

void* PortDriverHandle = nullptr;
PortRangeEntry EnablePortsEntry = nullptr;
PortRangeEntry DisablePortsEntry = nullptr;
std::string PortDriverSource;
std::string PortDriverFailure;

uint32_t PortRangeFirst = 0x378;
uint32_t PortRangeLast = 0x37A;

// The binding is driven by nthard; it does nothing of its own.
void NTPortStartUp() {}
void NTPortShutDown() {}

}  // namespace lpt
