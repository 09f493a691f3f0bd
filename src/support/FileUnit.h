#pragma once
// Program paths, worked out once at start-up: the program's folder and file
// name, and the system folders. Every folder ends in PathSeparator.
#include <string>

namespace lpt {

#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

extern std::string ExeDir;      // program folder, with its trailing separator
extern std::string ExeName;     // program file name
extern std::string WindowsDir;  // Windows folder with separator; empty on Linux
extern std::string SystemDir;   // System folder with separator; empty on Linux

// Appends one separator to a non-empty path that does not end in one.
void AddSlash(std::string& path);
void AddSlash(std::string& path, char separator);

// Splits a program path at its last separator into folder (keeping the
// separator) and name; with no separator both are the whole path.
void SplitProgramPath(const std::string& path, char separator, std::string& dir, std::string& name);

// Turns a NUL-terminated system-call buffer into a folder with separator;
// a buffer left all zeros gives an empty folder.
std::string FolderFromBuffer(const char* buffer);
std::string FolderFromBuffer(const char* buffer, char separator);

void FileUnitStartUp();
void FileUnitShutDown();

}  // namespace lpt
