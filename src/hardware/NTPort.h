#pragma once
// Binding to the port-driver library ntport.dll, which opens a port range to
// the process on Windows versions that forbid user-mode port instructions.
// On Linux the "driver" is the kernel's ioperm grant; the same state applies.
#include <cstdint>
#include <string>

namespace lpt {

#if defined(_WIN32)
#define LPT_STDCALL __stdcall
#else
#define LPT_STDCALL
#endif

using PortRangeEntry = void(LPT_STDCALL*)(uint32_t firstPort, uint32_t lastPort);

// The loaded library; null before loading, after a failed load and after unloading.
extern void* PortDriverHandle;
// Entry addresses looked up by LoadPortDriver; null when the library lacks them.
extern PortRangeEntry EnablePortsEntry;
extern PortRangeEntry DisablePortsEntry;
// Where the library was found, for the start-up report ("" when not loaded):
// the library's full path on Windows, "ioperm" on Linux.
extern std::string PortDriverSource;
// Why the last LoadPortDriver found nothing usable, one attempt per line.
extern std::string PortDriverFailure;

// The range the driver opens: the card's three registers. 0x378..0x37A
// unless the port base was moved (set by ConfigurePorts).
extern uint32_t PortRangeFirst;
extern uint32_t PortRangeLast;

// Three attempts, each by full name: ExeDir, SystemDir, then WindowsDir,
// followed by "ntport.dll" (hardware/DriverLibrary.h); a folder that is not
// a full path is skipped, so neither the current folder nor PATH is ever
// searched. True when this call loaded it; with a handle already held it
// loads nothing and returns false. A library lacking EnablePorts or
// DisablePorts is freed again, named in PortDriverFailure, and the next
// place is tried.
// On Linux: asks the kernel for the range (ioperm), true when granted.
bool LoadPortDriver();
void UnloadPortDriver();

void NTPortStartUp();
void NTPortShutDown();

}  // namespace lpt
