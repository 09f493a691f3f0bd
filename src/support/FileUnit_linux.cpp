#include <unistd.h>

#include <vector>

#include "support/FileUnitPlatform.h"

namespace lpt {

namespace {
constexpr size_t kFirstPathChars = 4096;
}

std::string ProgramFilePath() {
  // readlink does not say whether it cut the link short: a result that fills
  // the buffer is tried again with more room.
  std::vector<char> buffer(kFirstPathChars);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

// Linux has no Windows or System folder: both stay empty, as a query that
// writes nothing leaves them.
void QuerySystemFolders(std::string& windowsDir, std::string& systemDir) {
  windowsDir.clear();
  systemDir.clear();
}

}  // namespace lpt
