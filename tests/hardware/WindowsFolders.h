#pragma once
// Windows test helpers: fresh folders under the user's temp folder, build
// outputs copied into them, and the ntport.dll double's call log.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "WindowsProcess.h"  // WindowsPath

namespace lpt::test {

// The whole file ("" when it does not exist), with CR LF read as LF.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  std::string text;
  for (char c : raw.str()) {
    if (c != '\r') text += c;
  }
  return text;
}

// A folder of its own for each test, removed with everything in it.
class TempTree {
 public:
  explicit TempTree(const std::string& name) {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "lpt-" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount());
    CreateDirectoryA(root_.c_str(), nullptr);
  }
  ~TempTree() { Remove(root_); }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // root\name, created; with its trailing backslash.
  std::string Folder(const std::string& name) const {
    std::string folder = root_ + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
  }
  std::string Path(const std::string& name) const { return root_ + "\\" + name; }

  static bool Copy(const std::string& from, const std::string& to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
  }

 private:
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(path);
        } else {
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(find, &entry));
      FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
  }

  std::string root_;
};

}  // namespace lpt::test
