#include "ui/main.h"

#include "protocols/lib93.h"
#include "support/RunErrors.h"

namespace lpt {

OpenMode FileOpenMode = OpenMode::ReadWrite;
std::string ContentPath;

std::string ContentPathFrom(const std::string* option, const char* environment) {
  if (option != nullptr) {
    if (option->empty()) throw UsageError("--content: expected the path of the image file");
    return *option;
  }
  if (environment != nullptr && *environment != '\0') return environment;
  return DefaultContentPath();
}

void SetMicrowireGeometry() {
  MwWordCount = kMwCommandWordCount;
  MwAddressBits = kMwCommandAddressBits;
  MwWordBits = kMwCommandWordBits;
}

void mainStartUp() {}
void mainShutDown() {}

}  // namespace lpt
