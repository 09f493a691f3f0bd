#include <windows.h>

#include "hardware/NTPort.h"
#include "support/FileUnit.h"

namespace lpt {

namespace {

constexpr const char* kLibraryName = "ntport.dll";

std::string ModulePath(HMODULE module) {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(module, path, MAX_PATH);
  return path;
}

// GetProcAddress hands back a generic code address; the entries are stdcall
// functions of two 32-bit port numbers.
PortRangeEntry Entry(HMODULE module, const char* name) {
  return reinterpret_cast<PortRangeEntry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool LoadPortDriver() {
  if (PortDriverHandle != nullptr) return false;
  PortDriverFailure.clear();

  // By bare name, but only from the system folder, where a driver's
  // installer puts it: a library planted in the current folder or on PATH
  // must never run inside the program.
  HMODULE module = LoadLibraryExA(kLibraryName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    PortDriverFailure = std::string(kLibraryName) + " not in the system folder\n";
    // Only a full folder name keeps the second attempt off the search path.
    if (ExeDir.empty() || ExeDir.back() != PathSeparator) {
      PortDriverFailure += "program folder unknown\n";
      return false;
    }
    const std::string besideProgram = ExeDir + kLibraryName;
    module = LoadLibraryA(besideProgram.c_str());
    if (module == nullptr) {
      PortDriverFailure +=
          besideProgram + " could not be loaded (error " + std::to_string(GetLastError()) + ")\n";
      return false;
    }
  }

  PortRangeEntry enable = Entry(module, "EnablePorts");
  PortRangeEntry disable = Entry(module, "DisablePorts");
  if (enable == nullptr || disable == nullptr) {
    // Calling a missing entry would jump to address 0: a library without
    // both is not the port driver.
    PortDriverFailure += ModulePath(module) + " lacks " +
                         (enable == nullptr ? "EnablePorts" : "DisablePorts") + "\n";
    FreeLibrary(module);
    return false;
  }

  PortDriverHandle = module;
  EnablePortsEntry = enable;
  DisablePortsEntry = disable;
  PortDriverSource = ModulePath(module);
  return true;
}

void UnloadPortDriver() {
  if (PortDriverHandle == nullptr) return;
  FreeLibrary(static_cast<HMODULE>(PortDriverHandle));
  PortDriverHandle = nullptr;
  EnablePortsEntry = nullptr;
  DisablePortsEntry = nullptr;
  PortDriverSource.clear();
}

}  // namespace lpt
