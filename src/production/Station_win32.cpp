/*
 * Gets the computer's name; size goes in as capacity and returns as its length.
 */
#include <windows.h>

#include "production/Station.h"

namespace lpt {

std::string StationName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size) || size == 0) return "station";
  return std::string(name, size);
}

}  // namespace lpt
