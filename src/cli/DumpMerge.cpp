#include "cli/DumpMerge.h"

#include <algorithm>

#include "support/RunErrors.h"

namespace lpt::cli {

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
