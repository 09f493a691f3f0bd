#include "cli/ImageFile.h"

#include <utility>

#include "cli/IntelHex.h"
#include "support/BinaryFile.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

constexpr uint8_t kErased = 0xFF;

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

std::vector<uint8_t> FitBinary(std::vector<uint8_t> bytes, const std::string& path,
                               const ImageOptions& options, const ChipPlan& plan) {
  const size_t size = bytes.size();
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
  std::vector<uint8_t> file = ReadWholeFile(path);
  std::vector<uint8_t> bytes;
  if (FormatFor(options, path) == ImageFormat::IntelHex) {
    const std::string text(file.begin(), file.end());
    const std::string limit = "the " + RangeText(plan) + " (" + HexText(plan.offset) + ".." +
                              HexText(plan.offset + plan.length - 1) + ")";
    HexImage image = ParseIntelHex(text, path, plan.offset, plan.length, limit);
    if (image.bytesSet < plan.length && !options.pad) {
      throw UsageError(path + " sets " + std::to_string(image.bytesSet) + " of the " +
                       RangeText(plan) + " (--pad fills the rest with 0xFF)");
    }
    bytes = std::move(image.bytes);
  } else {
    bytes = FitBinary(std::move(file), path, options, plan);
  }
  // The file holds each word high byte first; the chip order is low first.
  if (plan.bigEndianWords) SwapWordBytes(bytes);
  return bytes;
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
