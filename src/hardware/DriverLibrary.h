#pragma once
// Windows only: loading a port-driver library (ntport.dll, inpout32.dll) by
// its full path, in the same places for every driver.
#include <initializer_list>
#include <string>

namespace lpt {

struct DriverLibrary {
  void* handle = nullptr;  // null when no place held a usable copy
  std::string path;        // the full path it was loaded from
};

// Tries ExeDir, SystemDir, then WindowsDir, each followed by name; a folder
// that is not a full path is skipped, so neither the current folder nor PATH
// is ever searched. A copy lacking one of entries is freed, named in
// failures, and the next place is tried. failures gets one line per
// attempt that found nothing usable.
DriverLibrary LoadDriverLibrary(const char* name, std::initializer_list<const char*> entries,
                                std::string& failures);

// The address of a loaded library's entry, as the entry's function type;
// null when the library lacks it.
void* DriverEntryAddress(void* handle, const char* name);
template <class Entry>
Entry DriverEntry(void* handle, const char* name) {
  return reinterpret_cast<Entry>(DriverEntryAddress(handle, name));
}

void FreeDriverLibrary(void* handle);

}  // namespace lpt
