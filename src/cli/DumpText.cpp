#include "cli/DumpText.h"

#include <algorithm>
#include <cstdio>

#include "support/RunErrors.h"
#include "ui/main.h"

namespace lpt::cli {

namespace {

std::string Entry(const std::string& digits) {
  return " $" + digits + ",";
}

}  // namespace

std::string TableText() {
  std::string text;
  for (int row = 1; row <= kTableSide; ++row) {
    for (int column = 1; column <= kTableSide; ++column) {
      text += Entry(lpt::HexPairCell(column, row));
    }
    text += '\n';
  }
  return text;
}

std::string BytesText(const std::vector<uint8_t>& bytes, size_t perLine) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += Entry(digits);
    if ((i + 1) % perLine == 0 || i + 1 == bytes.size()) text += '\n';
  }
  return text;
}

std::vector<uint8_t> MergeDumps(const std::vector<uint8_t>& first, const std::string& firstName,
                                const std::vector<uint8_t>& second, const std::string& secondName,
                                size_t split) {
  if (first.size() != second.size()) {
    throw UsageError(firstName + " is " + std::to_string(first.size()) + " bytes and " +
                     secondName + " is " + std::to_string(second.size()) +
                     ": the dumps to merge must be the same size");
  }
  if (split > first.size()) {
    throw UsageError("--split " + std::to_string(split) + " is past the end of the " +
                     std::to_string(first.size()) + "-byte dumps");
  }
  std::vector<uint8_t> merged(second);
  std::copy(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(split), merged.begin());
  return merged;
}

}  // namespace lpt::cli
