// Any text as an Intel HEX image: the reader either refuses it with a
// UsageError or returns an image, and the writer's text of that image reads
// back as the same bytes. Two ranges: a whole 93C86 and a window at 0x100,
// as --offset gives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/IntelHex.h"
#include "support/RunErrors.h"

namespace {

void CheckRange(const std::string& text, uint32_t first, uint32_t size) {
  lpt::cli::HexImage image;
  try {
    image = lpt::cli::ParseIntelHex(text, "fuzz.hex", first, size, "the range");
  } catch (const lpt::UsageError&) {
    return;
  }
  if (image.bytes.size() != size || image.bytesSet > size) __builtin_trap();
  const std::string written = lpt::cli::FormatIntelHex(image.bytes, first);
  const lpt::cli::HexImage again =
      lpt::cli::ParseIntelHex(written, "again.hex", first, size, "the range");
  if (again.bytes != image.bytes || again.bytesSet != size) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckRange(text, 0, 2048);
  CheckRange(text, 0x100, 0x200);
  return 0;
}
