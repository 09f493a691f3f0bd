#include "cli/FillValue.h"

#include "support/RunErrors.h"

namespace lpt::cli {

uint32_t ParseFillValue(const std::string& text, const ChipPlan& plan) {
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
  }
  const uint32_t widest = plan.wordBits == 16 ? 0xFFFFu : 0xFFu;
  const std::string expected = "expected hex digits from 0 to " + HexText(widest);
  if (digits.empty()) throw UsageError("--value \"" + text + "\": " + expected);
  uint64_t value = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) throw UsageError("--value \"" + text + "\": " + expected);
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > widest) {
      throw UsageError("--value " + text + " is too wide for the " + std::to_string(plan.wordBits) +
                       "-bit words of " + ChipLabel(plan) + ": at most " + HexText(widest));
    }
  }
  return static_cast<uint32_t>(value);
}

}  // namespace lpt::cli
