#pragma once
// The window's dump utilities, for any size: the 16 x 16 byte table (the
// window's own cells, ui/main.h) and the bytes of a dump as source text
// (" $XY," entries), and the merge of two dumps.
#include <cstdint>
#include <string>
#include <vector>

namespace lpt::cli {

// 16 lines of 16 entries, each line ending in "," and a line break.
std::string TableText();

// count entries per line, every line ending in "," and a line break.
std::string BytesText(const std::vector<uint8_t>& bytes, size_t perLine);

// Bytes [0, split) of first followed by bytes [split, size) of second.
// Throws UsageError when the sizes differ or split is past the end.
std::vector<uint8_t> MergeDumps(const std::vector<uint8_t>& first, const std::string& firstName,
                                const std::vector<uint8_t>& second, const std::string& secondName,
                                size_t split);

}  // namespace lpt::cli
