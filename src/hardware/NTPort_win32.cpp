#include <windows.h>

#include <cctype>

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

// A folder as FileUnit gives it, used only when it is a full path that ends
// in a backslash, on a drive (X:\...) or a share (\\server\...): anything
// else would leave the system to search for the name.
bool IsFullFolderPath(const std::string& folder) {
  if (folder.size() < 3 || folder.back() != PathSeparator) return false;
  const bool drive = std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
                     folder[2] == PathSeparator;
  const bool share = folder[0] == PathSeparator && folder[1] == PathSeparator;
  return drive || share;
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

  // The program's own folder first, as the system's own search would find
  // the copy shipped beside the program (a stale copy in the system folder
  // must not win over it), then where a driver's installer puts it; each by
  // its full name: a library planted in the current folder or on PATH must
  // never run inside the program. (The search flags that would say the same
  // are refused before Windows 8 without an update.)
  const struct {
    const char* name;
    const std::string& folder;
  } places[] = {
      {"program folder", ExeDir}, {"system folder", SystemDir}, {"Windows folder", WindowsDir}};
  // A library that cannot load (a damaged file, a missing part) fails the
  // attempt instead of raising the system's own box, which waits for a click.
  const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (const auto& place : places) {
    if (!IsFullFolderPath(place.folder)) {
      PortDriverFailure += std::string(place.name) + " unknown\n";
      continue;
    }
    const std::string path = place.folder + kLibraryName;
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
      const DWORD error = GetLastError();
      // The system says "module not found" also for a library whose own
      // parts are missing: only a missing file is "not found".
      const bool missing = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
      PortDriverFailure +=
          path + (missing ? std::string(": not found\n")
                          : ": could not be loaded (error " + std::to_string(error) + ")\n");
      continue;
    }
    PortRangeEntry enable = Entry(module, "EnablePorts");
    PortRangeEntry disable = Entry(module, "DisablePorts");
    if (enable == nullptr || disable == nullptr) {
      // Calling a missing entry would jump to address 0: a library without
      // both is not the port driver, and the next place may hold one.
      PortDriverFailure += ModulePath(module) + " lacks " +
                           (enable == nullptr ? "EnablePorts" : "DisablePorts") + "\n";
      FreeLibrary(module);
      continue;
    }
    PortDriverHandle = module;
    EnablePortsEntry = enable;
    DisablePortsEntry = disable;
    PortDriverSource = ModulePath(module);
    break;
  }
  SetErrorMode(errorMode);
  return PortDriverHandle != nullptr;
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
