#pragma once
// The program's version: the project's version number and, for a build from
// a git checkout, the commit it was built from. Both are generated at build
// time (cmake/Version.cmake).
#include <string>

namespace lpt {

extern const char* const kProjectVersion;  // "0.1.0"
// "3f2a9c01b7de"; "-modified" follows when the tree had uncommitted changes;
// empty when not built from a checkout.
extern const char* const kBuildCommit;

// "lpt-eeprom 0.1.0 (commit 3f2a9c01b7de)", or "lpt-eeprom 0.1.0".
inline std::string VersionLine(const std::string& program) {
  std::string line = program + " " + kProjectVersion;
  if (kBuildCommit[0] != '\0') line += std::string(" (commit ") + kBuildCommit + ")";
  return line;
}

}  // namespace lpt
