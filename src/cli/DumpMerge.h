#pragma once
// The window's merge of two dumps, for any size and split point.
#include <cstdint>
#include <string>
#include <vector>

namespace lpt::cli {

// Bytes [0, split) of first followed by bytes [split, size) of second.
// Throws UsageError when the sizes differ or split is past the end.
std::vector<uint8_t> MergeDumps(const std::vector<uint8_t>& first, const std::string& firstName,
                                const std::vector<uint8_t>& second, const std::string& secondName,
                                size_t split);

}  // namespace lpt::cli
