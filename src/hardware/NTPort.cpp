#include "hardware/NTPort.h"

#include "chips/Wiring.h"

namespace lpt {

void* PortDriverHandle = nullptr;
PortRangeEntry EnablePortsEntry = nullptr;
PortRangeEntry DisablePortsEntry = nullptr;
std::string PortDriverSource;
std::string PortDriverFailure;

uint32_t PortRangeFirst = kLptBase;
uint32_t PortRangeLast = kLptBase + kPortRegisterCount - 1u;

// The binding is driven by nthard; it does nothing of its own.
void NTPortStartUp() {}
void NTPortShutDown() {}

}  // namespace lpt
