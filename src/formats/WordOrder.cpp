#include "formats/WordOrder.h"

#include <array>
#include <utility>

#include "support/Checksums.h"
#include "support/TextParse.h"

namespace lpt {

void SwapWordBytes(std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

std::vector<uint8_t> FileOrder(const ChipPlan& plan, std::vector<uint8_t> bytes) {
  if (plan.bigEndianWords) SwapWordBytes(bytes);
  return bytes;
}

std::string ChecksumText(const ChipPlan& plan, const std::vector<uint8_t>& bytes, bool verbose) {
  const std::vector<uint8_t> file = FileOrder(plan, bytes);
  std::string text = "CRC-32 " + HexText(Crc32(file), 8);
  if (verbose) {
    const std::array<uint8_t, 32> digest = Sha256(file);
    text += ", SHA-256 " + HexDigits(digest.data(), digest.size());
  }
  return text;
}

}  // namespace lpt
