#include "hardware/DriverLibrary.h"
#include "hardware/NTPort.h"

namespace lpt {

bool LoadPortDriver() {
  if (PortDriverHandle != nullptr) return false;
  PortDriverFailure.clear();
  const DriverLibrary library =
      LoadDriverLibrary("ntport.dll", {"EnablePorts", "DisablePorts"}, PortDriverFailure);
  if (library.handle == nullptr) return false;
  PortDriverHandle = library.handle;
  EnablePortsEntry = DriverEntry<PortRangeEntry>(library.handle, "EnablePorts");
  DisablePortsEntry = DriverEntry<PortRangeEntry>(library.handle, "DisablePorts");
  PortDriverSource = library.path;
  return true;
}

void UnloadPortDriver() {
  if (PortDriverHandle == nullptr) return;
  FreeDriverLibrary(PortDriverHandle);
  PortDriverHandle = nullptr;
  EnablePortsEntry = nullptr;
  DisablePortsEntry = nullptr;
  PortDriverSource.clear();
}

}  // namespace lpt
