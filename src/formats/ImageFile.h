#pragma once
// Image files of a chip range: raw binary, Intel HEX or Motorola S-record,
// 16-bit 93xx words in either byte order. In memory an image is always in chip order, each 16-bit
// word low byte first, as the Microwire read fills its buffer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/ImageFormats.h"
#include "formats/IntelHex.h"
#include "formats/WordOrder.h"
#include "session/ChipPlan.h"
#include "support/BinaryFile.h"

namespace lpt {

// How a file holds an image of a chip range: the range, the format, and
// what to do with a binary file of another size.
struct ImageOptions : RangeChoice {
  std::optional<std::string> format;  // bin | ihex | srec; default from the extension
  bool pad = false;
  bool truncate = false;
};

// format, else by the name's ending (kImageFormats): .hex .ihx .ihex are
// Intel HEX, .s19 .s28 .s37 .srec .mot S-records, any other binary.
ImageFormat FormatFor(const ImageOptions& options, const std::string& path);

// An image of the plan's range in chip order, and which of its bytes the
// file sets; the others hold 0xFF and are not the file's to change.
struct LoadedImage {
  std::vector<uint8_t> bytes;
  std::vector<bool> set;  // one flag per byte
  uint32_t bytesSet = 0;
  std::string note;  // the reader's note on the file (HexImage::note)

  bool whole() const { return bytesSet == bytes.size(); }
};

// A part of the range that the file sets: [start, start + length) from the
// range's first byte.
struct ImageRun {
  uint32_t start = 0;
  uint32_t length = 0;
};
std::vector<ImageRun> SetRuns(const LoadedImage& image);

// The image for the plan's range. A binary image must be exactly the range's
// size, unless --pad (the rest is 0xFF) or --truncate (a longer image is
// cut), and sets every byte. A HEX or S-record image sets the bytes its
// records hold; with --pad it sets every byte, the gaps to 0xFF. On a 16-bit
// organisation a word is set whole or not at all. The size is judged before
// the content is read, and no more than the range and one byte is read
// (text: a bounded size). Throws FileError when the file cannot be read
// (NotAFile for a folder, pipe or device) and UsageError when its content
// does not fit.
LoadedImage LoadImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan);
// The same for a file already read (a stream such as standard input, under
// name): LoadImage reads ImageReadLimit bytes of it at most.
size_t ImageReadLimit(ImageFormat format, const ChipPlan& plan);
LoadedImage ImageFromFile(FileStart file, const std::string& name, ImageFormat format,
                          const ImageOptions& options, const ChipPlan& plan);

// The bytes that a HEX or S-record text sets in [first, first + size).
HexImage ParseImageText(ImageFormat format, const std::string& text, const std::string& path,
                        uint32_t first, uint32_t size, const std::string& limitText);

// A dump for show and merge: a whole file of at most the largest part's
// size; a larger one throws UsageError naming both sizes, having read no
// more than one byte past the limit.
std::vector<uint8_t> LoadDump(const std::string& path);
// The same for a file already read: LoadDump reads DumpReadLimit bytes of
// it at most.
size_t DumpReadLimit();
std::vector<uint8_t> DumpFromFile(FileStart file, const std::string& name);

// Writes bytes (chip order) atomically: a failure never leaves part of a
// file under path. HEX and S-record addresses are chip addresses. Throws
// FileError.
void SaveImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan,
               std::vector<uint8_t> bytes);
// What SaveImage writes, for an output that is no file (standard output);
// path chooses the format, as there.
std::vector<uint8_t> ImageFileBytes(const std::string& path, const ImageOptions& options,
                                    const ChipPlan& plan, std::vector<uint8_t> bytes);

}  // namespace lpt
