#include "support/FileUnit.h"

#include "support/FileUnitPlatform.h"

namespace lpt {

std::string ExeDir;
std::string ExeName;
std::string WindowsDir;
std::string SystemDir;

void AddSlash(std::string& path) {
  AddSlash(path, PathSeparator);
}

void AddSlash(std::string& path, char separator) {
  if (!path.empty() && path.back() != separator) path += separator;
}

void SplitProgramPath(const std::string& path, char separator, std::string& dir,
                      std::string& name) {
  const size_t last = path.rfind(separator);
  if (last == std::string::npos) {
    // Without a separator the folder is not emptied: both keep the whole path.
    dir = path;
    name = path;
    return;
  }
  dir = path.substr(0, last + 1);
  name = path.substr(last + 1);
}

std::string FolderFromBuffer(const char* buffer) {
  return FolderFromBuffer(buffer, PathSeparator);
}

std::string FolderFromBuffer(const char* buffer, char separator) {
  std::string folder(buffer);
  AddSlash(folder, separator);
  return folder;
}

void FileUnitStartUp() {
  SplitProgramPath(ProgramFilePath(), PathSeparator, ExeDir, ExeName);
  QuerySystemFolders(WindowsDir, SystemDir);
}

void FileUnitShutDown() {
  ExeDir.clear();
  ExeName.clear();
  WindowsDir.clear();
  SystemDir.clear();
}

}  // namespace lpt
