#include "cli/ImageFile.h"

#include <algorithm>
#include <utility>

#include "cli/IntelHex.h"
#include "support/BinaryFile.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

constexpr uint8_t kErased = 0xFF;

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

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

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
  std::vector<uint8_t> bytes = std::move(start.bytes);
  // Up to the range's size the read reached the end, so its count is the
  // size; past it, the system's figure says by how much.
  const uint64_t size = bytes.size() <= plan.length ? bytes.size() : start.size;
  if (size == plan.length) return bytes;
  const bool whole = plan.offset == 0 && plan.length == plan.chip.sizeBytes;
  const std::string sizes =
      path + " is " + std::to_string(size) + " bytes, " +
      (whole ? "the " + std::string(plan.chip.name) + " holds " + std::to_string(plan.length)
             : "the range is " + RangeText(plan));
  if (size < plan.length) {
    if (!options.pad) throw UsageError(sizes + " (--pad fills the rest with 0xFF)");
    bytes.resize(plan.length, kErased);
  } else {
    if (!options.truncate) throw UsageError(sizes + " (--truncate uses only the start)");
    bytes.resize(plan.length);
  }
  return bytes;
}

}  // namespace

ImageFormat FormatFor(const ImageOptions& options, const std::string& path) {
  if (options.format)
    return *options.format == "ihex" ? ImageFormat::IntelHex : ImageFormat::Binary;
  const std::string name = Lower(path);
  for (const char* end : {".hex", ".ihx", ".ihex"}) {
    if (EndsWith(name, end)) return ImageFormat::IntelHex;
  }
  return ImageFormat::Binary;
}

void SwapWordBytes(std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

std::vector<uint8_t> LoadImage(const std::string& path, const ImageOptions& options,
                               const ChipPlan& plan) {
  std::vector<uint8_t> bytes;
  if (FormatFor(options, path) == ImageFormat::IntelHex) {
    FileStart file = ReadFileStart(path, kMaxHexTextBytes + 1);
    if (file.size > kMaxHexTextBytes) {
      throw UsageError(path + " is " + std::to_string(file.size) +
                       " bytes, more than an Intel HEX image of any part here takes (at most " +
                       std::to_string(kMaxHexTextBytes) + " bytes of text)");
    }
    const std::string text(file.bytes.begin(), file.bytes.end());
    const std::string limit = "the " + RangeText(plan) + " (" + HexText(plan.offset) + ".." +
                              HexText(plan.offset + plan.length - 1) + ")";
    HexImage image = ParseIntelHex(text, path, plan.offset, plan.length, limit);
    if (image.bytesSet < plan.length && !options.pad) {
      throw UsageError(path + " sets " + std::to_string(image.bytesSet) + " of the " +
                       RangeText(plan) + " (--pad fills the rest with 0xFF)");
    }
    bytes = std::move(image.bytes);
  } else {
    // One byte past the range tells a longer file; the rest is never read.
    bytes = FitBinary(ReadFileStart(path, plan.length + 1), path, options, plan);
  }
  // The file holds each word high byte first; the chip order is low first.
  if (plan.bigEndianWords) SwapWordBytes(bytes);
  return bytes;
}

std::vector<uint8_t> LoadDump(const std::string& path) {
  FileStart file = ReadFileStart(path, LargestPartBytes() + 1);
  if (file.size > LargestPartBytes()) {
    throw UsageError(path + " is " + std::to_string(file.size) +
                     " bytes, more than a dump of any part here (the " + LargestPartName() +
                     " holds " + std::to_string(LargestPartBytes()) + ")");
  }
  return std::move(file.bytes);
}

void SaveImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan,
               std::vector<uint8_t> bytes) {
  if (plan.bigEndianWords) SwapWordBytes(bytes);
  if (FormatFor(options, path) == ImageFormat::IntelHex) {
    const std::string text = FormatIntelHex(bytes, plan.offset);
    WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  } else {
    WriteFileAtomically(path, bytes);
  }
}

}  // namespace lpt::cli
