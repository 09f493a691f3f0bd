#include <windows.h>

#include <cctype>

#include "hardware/DriverLibrary.h"
#include "support/FileUnit.h"

namespace lpt {

namespace {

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

}  // namespace

DriverLibrary LoadDriverLibrary(const char* name, std::initializer_list<const char*> entries,
                                std::string& failures) {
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
  DriverLibrary library;
  for (const auto& place : places) {
    if (!IsFullFolderPath(place.folder)) {
      failures += std::string(place.name) + " unknown\n";
      continue;
    }
    const std::string path = place.folder + name;
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
      const DWORD error = GetLastError();
      // The system says "module not found" also for a library whose own
      // parts are missing: only a missing file is "not found".
      const bool missing = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
      failures +=
          path + (missing ? std::string(": not found\n")
                          : ": could not be loaded (error " + std::to_string(error) + ")\n");
      continue;
    }
    const char* lacking = nullptr;
    for (const char* entry : entries) {
      if (DriverEntryAddress(module, entry) == nullptr) {
        lacking = entry;
        break;
      }
    }
    if (lacking != nullptr) {
      // Calling a missing entry would jump to address 0: a copy without
      // every entry is not the driver, and the next place may hold one.
      failures += ModulePath(module) + " lacks " + lacking + "\n";
      FreeLibrary(module);
      continue;
    }
    library.handle = module;
    library.path = ModulePath(module);
    break;
  }
  SetErrorMode(errorMode);
  return library;
}

// GetProcAddress hands back a generic code address; each caller casts it to
// its entry's own type.
void* DriverEntryAddress(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void FreeDriverLibrary(void* handle) {
  if (handle != nullptr) FreeLibrary(static_cast<HMODULE>(handle));
}

}  // namespace lpt
