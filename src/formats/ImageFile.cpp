#include "formats/ImageFile.h"

#include <algorithm>
#include <utility>

#include "formats/IntelHex.h"
#include "formats/SRecord.h"
#include "support/BinaryFile.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr uint32_t LargestPartBytes() {
  uint32_t largest = 0;
  for (const ChipInfo& chip : kCatalogue) largest = std::max(largest, chip.sizeBytes);
  return largest;
}

constexpr const char* LargestPartName() {
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.sizeBytes == LargestPartBytes()) return chip.name.data();
  }
  return "";
}

// The longest HEX text an image of these parts could need, with room to
// spare: one data byte per record (15 characters with CR LF) and an
// address record before each (17 more) is 32 characters a byte; four times
// that.
constexpr size_t kMaxHexTextBytes = size_t{LargestPartBytes()} * 32 * 4;

std::string RangeText(const ChipPlan& plan) {
  if (plan.offset == 0 && plan.length == plan.chip.sizeBytes) {
    return std::string(plan.chip.name) + "'s " + std::to_string(plan.length) + " bytes";
  }
  return std::to_string(plan.length) + " bytes from " + HexText(plan.offset) + " of the " +
         std::string(plan.chip.name);
}

// start holds at most one byte more than the range, and the file's size.
std::vector<uint8_t> FitBinary(FileStart start, const std::string& path,
                               const ImageOptions& options, const ChipPlan& plan) {
  // Up to the range's size the read reached the end, so its count is the
  // size; past it, the system's figure says by how much.
  if (start.bytes.size() <= plan.length) start.size = start.bytes.size();
  const std::string sizeText = SizeText(start);
  std::vector<uint8_t> bytes = std::move(start.bytes);
  if (bytes.size() == plan.length) return bytes;
  const bool whole = plan.offset == 0 && plan.length == plan.chip.sizeBytes;
  const std::string sizes =
      path + " " + sizeText + ", " +
      (whole ? "the " + std::string(plan.chip.name) + " holds " + std::to_string(plan.length)
             : "the range is " + RangeText(plan));
  if (bytes.size() < plan.length) {
    if (!options.pad) throw UsageError(sizes + " (--pad fills the rest with 0xFF)");
    bytes.resize(plan.length, kErasedByte);
  } else {
    if (!options.truncate) throw UsageError(sizes + " (--truncate uses only the start)");
    bytes.resize(plan.length);
  }
  return bytes;
}

// A sparse image leaves the rest of the chip as it is, so it must set
// something, and on a 16-bit organisation whole words: the chip has no
// byte write.
void CheckSetBytes(const LoadedImage& image, const std::string& path, const ChipPlan& plan) {
  if (image.bytesSet == 0) throw UsageError(path + " sets no byte of the " + RangeText(plan));
  if (plan.wordBits != 16) return;
  for (uint32_t at = 0; at + 1 < image.set.size(); at += 2) {
    if (image.set[at] == image.set[at + 1]) continue;
    const uint32_t given = plan.offset + at + (image.set[at] ? 0 : 1);
    const uint32_t missing = plan.offset + at + (image.set[at] ? 1 : 0);
    throw UsageError(path + " sets address " + HexText(given) + " but not " + HexText(missing) +
                     ": " + ChipLabel(plan) +
                     " is written in whole 16-bit words (--pad fills the gaps with 0xFF)");
  }
}

}  // namespace

ImageFormat FormatFor(const ImageOptions& options, const std::string& path) {
  if (!options.format) return FormatOfName(path);
  for (const ImageFormatInfo& info : kImageFormats) {
    if (*options.format == info.word) return info.format;
  }
  return ImageFormat::Binary;
}

HexImage ParseImageText(ImageFormat format, const std::string& text, const std::string& path,
                        uint32_t first, uint32_t size, const std::string& limitText) {
  return format == ImageFormat::SRecord ? ParseSRecord(text, path, first, size, limitText)
                                        : ParseIntelHex(text, path, first, size, limitText);
}

std::vector<ImageRun> SetRuns(const LoadedImage& image) {
  std::vector<ImageRun> runs;
  for (uint32_t at = 0; at < image.set.size(); ++at) {
    if (!image.set[at]) continue;
    if (!runs.empty() && runs.back().start + runs.back().length == at) {
      ++runs.back().length;
    } else {
      runs.push_back({at, 1});
    }
  }
  return runs;
}

size_t ImageReadLimit(ImageFormat format, const ChipPlan& plan) {
  // One byte past the range tells a longer file; the rest is never read.
  return format == ImageFormat::Binary ? size_t{plan.length} + 1 : kMaxHexTextBytes + 1;
}

LoadedImage ImageFromFile(FileStart file, const std::string& name, ImageFormat format,
                          const ImageOptions& options, const ChipPlan& plan) {
  LoadedImage image;
  if (format != ImageFormat::Binary) {
    if (file.size > kMaxHexTextBytes) {
      throw UsageError(name + " " + SizeText(file) +
                       ", more than a HEX or S-record image of any part here takes (at "
                       "most " +
                       std::to_string(kMaxHexTextBytes) + " bytes of text)");
    }
    const std::string text(file.bytes.begin(), file.bytes.end());
    const std::string limit = "the " + RangeText(plan) + " (" + HexText(plan.offset) + ".." +
                              HexText(plan.offset + plan.length - 1) + ")";
    HexImage parsed = ParseImageText(format, text, name, plan.offset, plan.length, limit);
    image.bytes = std::move(parsed.bytes);
    image.set = std::move(parsed.taken);
    image.bytesSet = parsed.bytesSet;
    image.note = std::move(parsed.note);
    if (options.pad) {
      image.set.assign(image.bytes.size(), true);  // the gaps hold 0xFF already
      image.bytesSet = plan.length;
    }
    CheckSetBytes(image, name, plan);
  } else {
    image.bytes = FitBinary(std::move(file), name, options, plan);
    image.set.assign(image.bytes.size(), true);
    image.bytesSet = plan.length;
  }
  // The file holds each word high byte first; the chip order is low first.
  // Both bytes of a word are set alike, so the flags need no swap.
  if (plan.bigEndianWords) SwapWordBytes(image.bytes);
  return image;
}

LoadedImage LoadImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan) {
  const ImageFormat format = FormatFor(options, path);
  return ImageFromFile(ReadFileStart(path, ImageReadLimit(format, plan)), path, format, options,
                       plan);
}

size_t DumpReadLimit() {
  return size_t{LargestPartBytes()} + 1;
}

std::vector<uint8_t> DumpFromFile(FileStart file, const std::string& name) {
  if (file.size > LargestPartBytes()) {
    throw UsageError(name + " " + SizeText(file) + ", more than a dump of any part here (the " +
                     LargestPartName() + " holds " + std::to_string(LargestPartBytes()) + ")");
  }
  return std::move(file.bytes);
}

std::vector<uint8_t> LoadDump(const std::string& path) {
  return DumpFromFile(ReadFileStart(path, DumpReadLimit()), path);
}

std::vector<uint8_t> ImageFileBytes(const std::string& path, const ImageOptions& options,
                                    const ChipPlan& plan, std::vector<uint8_t> bytes) {
  if (plan.bigEndianWords) SwapWordBytes(bytes);
  const ImageFormat format = FormatFor(options, path);
  if (format == ImageFormat::Binary) return bytes;
  const std::string text = format == ImageFormat::SRecord ? FormatSRecord(bytes, plan.offset)
                                                          : FormatIntelHex(bytes, plan.offset);
  return std::vector<uint8_t>(text.begin(), text.end());
}

void SaveImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan,
               std::vector<uint8_t> bytes) {
  WriteFileAtomically(path, ImageFileBytes(path, options, plan, std::move(bytes)));
}

}  // namespace lpt
