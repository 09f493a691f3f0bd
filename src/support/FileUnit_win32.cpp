#include <windows.h>

#include <algorithm>
#include <vector>

#include "support/FileUnit.h"
#include "support/FileUnitPlatform.h"

namespace lpt {

namespace {
// The folder queries are offered 2,048 characters of a zeroed buffer one
// longer, so its text always ends in a zero whatever the call writes.
constexpr UINT kFolderQueryChars = 2048;
constexpr DWORD kFirstPathChars = MAX_PATH;
}  // namespace

std::string ProgramFilePath() {
  // A path that fills the buffer may have been cut: try again with more room.
  std::vector<char> buffer(kFirstPathChars);
  for (;;) {
    const DWORD length =
        GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

void QuerySystemFolders(std::string& windowsDir, std::string& systemDir) {
  char buffer[kFolderQueryChars + 1] = {};
  GetWindowsDirectoryA(buffer, kFolderQueryChars);
  windowsDir = FolderFromBuffer(buffer);
  std::fill(std::begin(buffer), std::end(buffer), '\0');
  GetSystemDirectoryA(buffer, kFolderQueryChars);
  systemDir = FolderFromBuffer(buffer);
}

}  // namespace lpt
