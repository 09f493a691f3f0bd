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

std::string HexPairCell(int column, int row) {
  if (column < 1 || column > kTableSide || row < 1 || row > kTableSide) {
    throw RangeError("table cell column " + std::to_string(column) + ", row " +
                     std::to_string(row) + ": both must be 1 to 16");
  }
  const char* rowDigits = column % 2 == 1 ? OddColumnRowDigits : EvenColumnRowDigits;
  return {rowDigits[row - 1], ColumnDigits[column - 1]};
}

void mainStartUp() {}
void mainShutDown() {}

}  // namespace lpt
