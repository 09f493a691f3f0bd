#include "cli/ImageFile.h"

#include <utility>

#include "cli/IntelHex.h"
#include "cli/SRecord.h"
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
  if (options.format) {
    if (*options.format == "ihex") return ImageFormat::IntelHex;
    if (*options.format == "srec") return ImageFormat::SRecord;
    return ImageFormat::Binary;
  }
  const std::string name = Lower(path);
  for (const char* end : {".hex", ".ihx", ".ihex"}) {
    if (EndsWith(name, end)) return ImageFormat::IntelHex;
  }
  for (const char* end : {".s19", ".s28", ".s37", ".srec", ".mot"}) {
    if (EndsWith(name, end)) return ImageFormat::SRecord;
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

void SwapWordBytes(std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

LoadedImage LoadImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan) {
  std::vector<uint8_t> file = ReadWholeFile(path);
  LoadedImage image;
  const ImageFormat format = FormatFor(options, path);
  if (format != ImageFormat::Binary) {
    const std::string text(file.begin(), file.end());
    const std::string limit = "the " + RangeText(plan) + " (" + HexText(plan.offset) + ".." +
                              HexText(plan.offset + plan.length - 1) + ")";
    HexImage parsed = ParseImageText(format, text, path, plan.offset, plan.length, limit);
    image.bytes = std::move(parsed.bytes);
    image.set = std::move(parsed.taken);
    image.bytesSet = parsed.bytesSet;
    if (options.pad) {
      image.set.assign(image.bytes.size(), true);  // the gaps hold 0xFF already
      image.bytesSet = plan.length;
    }
    CheckSetBytes(image, path, plan);
  } else {
    image.bytes = FitBinary(std::move(file), path, options, plan);
    image.set.assign(image.bytes.size(), true);
    image.bytesSet = plan.length;
  }
  // The file holds each word high byte first; the chip order is low first.
  // Both bytes of a word are set alike, so the flags need no swap.
  if (plan.bigEndianWords) SwapWordBytes(image.bytes);
  return image;
}

void SaveImage(const std::string& path, const ImageOptions& options, const ChipPlan& plan,
               std::vector<uint8_t> bytes) {
  if (plan.bigEndianWords) SwapWordBytes(bytes);
  const ImageFormat format = FormatFor(options, path);
  if (format != ImageFormat::Binary) {
    const std::string text = format == ImageFormat::SRecord ? FormatSRecord(bytes, plan.offset)
                                                            : FormatIntelHex(bytes, plan.offset);
    WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  } else {
    WriteFileAtomically(path, bytes);
  }
}

}  // namespace lpt::cli
