#pragma once
// Image files of a chip range: raw binary or Intel HEX, 16-bit 93xx words in
// either byte order. In memory an image is always in chip order, each 16-bit
// word low byte first, as the Microwire read fills its buffer.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/ChipOptions.h"

namespace lpt::cli {

enum class ImageFormat { Binary, IntelHex };

// --format, else by extension: .hex .ihx .ihex are Intel HEX.
ImageFormat FormatFor(const ImageOptions& options, const std::string& path);

// The image for the plan's range. A binary image must be exactly the range's
// size and a HEX image must set every byte of it, unless --pad (the rest is
// 0xFF) or --truncate (a longer binary image is cut). The size is judged
// before the content is read, and no more than the range and one byte is
// read (HEX: a bounded text). Throws FileError when the file cannot be read
// (NotAFile for a folder, pipe or device) and UsageError when its content
// does not fit.
std::vector<uint8_t> LoadImage(const std::string& path, const ImageOptions& options,
                               const ChipPlan& plan);

// A dump for show and merge: a whole file of at most the largest part's
// size; a larger one throws UsageError naming both sizes, having read no
// more than one byte past the limit.
std::vector<uint8_t> LoadDump(const std::string& path);

// Writes bytes (chip order) atomically: a failure never leaves part of a
// file under path. HEX addresses are chip addresses. Throws FileError.
void SaveImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan,
               std::vector<uint8_t> bytes);

// Swaps the two bytes of every 16-bit word, in place.
void SwapWordBytes(std::vector<uint8_t>& bytes);

}  // namespace lpt::cli
