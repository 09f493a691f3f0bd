#pragma once
// The image file formats and the file name endings that choose each one:
// one table for the command line's guess from a file's name and for the
// windows' file boxes, so that a box offers every file a reader takes.
#include <span>
#include <string>
#include <vector>

namespace lpt {

enum class ImageFormat { Binary, IntelHex, SRecord };

struct ImageFormatInfo {
  ImageFormat format;
  const char* name;                      // as a file box lists it
  const char* word;                      // what --format takes
  std::span<const char* const> endings;  // lower case, with the dot; the first is the usual one
};

namespace image_endings {
inline constexpr const char* kBinary[] = {".bin"};
inline constexpr const char* kIntelHex[] = {".hex", ".ihx", ".ihex"};
inline constexpr const char* kSRecord[] = {".s19", ".s28", ".s37", ".srec", ".mot"};
}  // namespace image_endings

// Binary first: a name with none of the others' endings is a binary image.
inline constexpr ImageFormatInfo kImageFormats[] = {
    {ImageFormat::Binary, "Binary", "bin", image_endings::kBinary},
    {ImageFormat::IntelHex, "Intel HEX", "ihex", image_endings::kIntelHex},
    {ImageFormat::SRecord, "S-record", "srec", image_endings::kSRecord},
};

// The format a file name's ending chooses (any case); Binary for any other.
ImageFormat FormatOfName(const std::string& path);

// A choice in a file box: its name and the patterns ("*.hex") it shows.
struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
};
// What a file box for images offers: every image file, then each format;
// the toolkit adds its own "All files".
std::vector<FileFilter> ImageFileFilters();

}  // namespace lpt
