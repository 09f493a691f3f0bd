/*
 * Applies the kImageFormats table both ways, from a file name's ending to its format and from the
 * formats to file-box patterns, so an ending added there reaches both.
 */
#include "formats/ImageFormats.h"

#include <utility>

#include "support/TextParse.h"

namespace lpt {

ImageFormat FormatOfName(const std::string& path) {
  const std::string name = Lower(path);
  for (const ImageFormatInfo& info : kImageFormats) {
    for (const char* ending : info.endings) {
      if (name.ends_with(ending)) return info.format;
    }
  }
  return ImageFormat::Binary;
}

std::vector<FileFilter> ImageFileFilters() {
  std::vector<FileFilter> filters{{"Images", {}}};
  for (const ImageFormatInfo& info : kImageFormats) {
    FileFilter one{info.name, {}};
    for (const char* ending : info.endings) one.patterns.push_back(std::string("*") + ending);
    filters.front().patterns.insert(filters.front().patterns.end(), one.patterns.begin(),
                                    one.patterns.end());
    // Moved only now, since the combined first filter has just copied its patterns.
    filters.push_back(std::move(one));
  }
  return filters;
}

}  // namespace lpt
