#include "cli/Summary.h"

#include <cstdio>

#include "cli/CommandRunner.h"
#include "cli/ProgressBar.h"
#include "formats/ImageFile.h"
#include "support/Checksums.h"

namespace lpt::cli {

std::string ChecksumText(const ChipPlan& plan, std::vector<uint8_t> bytes, bool verbose) {
  if (plan.bigEndianWords) SwapWordBytes(bytes);
  std::string text = "CRC-32 " + HexText(Crc32(bytes), 8);
  if (verbose) {
    const std::array<uint8_t, 32> digest = Sha256(bytes);
    text += ", SHA-256 " + HexDigits(digest.data(), digest.size());
  }
  return text;
}

std::string TookText() {
  // Appended, not "(" + ...: g++ 12 warns about the operator+ form (-Wrestrict).
  std::string text = "(";
  text += SecondsText(CommandSeconds());
  text += ")";
  return text;
}

std::string SkippedText(const WriteJob& job) {
  if (job.bytesUnchanged == 0) return "";
  return ": " + std::to_string(job.bytesUnchanged) +
         " of them already held their values and were skipped";
}

}  // namespace lpt::cli
