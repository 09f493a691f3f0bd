#pragma once
// What the program-path module asks of the operating system.
#include <string>

namespace lpt {

// The full path of the running program's own file.
std::string ProgramFilePath();

// The Windows and System folders with their separators; empty where the
// system has none.
void QuerySystemFolders(std::string& windowsDir, std::string& systemDir);

}  // namespace lpt
