#include "support/StrUnit.h"

#include <algorithm>
#include <limits>

namespace lpt {

namespace {

// 32 base-2 digits of the largest value, and one more.
constexpr int kBufferLength = 33;
constexpr char kFillDigit = '0';
// Digit values from 10 up are written as the character (55 + value) mod 256.
constexpr int32_t kLetterOffset = 55;
constexpr int32_t kDigitOffset = '0';

// Raised where the conversions' checked arithmetic would overflow; the
// conversions turn it into their zero result.
struct ConversionOverflow {};

char DigitCharacter(uint32_t digit) {
  // The digit value is held as a signed 32-bit number: values the offset
  // pushes past its range are an overflow.
  if (digit > static_cast<uint32_t>(std::numeric_limits<int32_t>::max() - kLetterOffset)) {
    throw ConversionOverflow{};
  }
  const int32_t value = static_cast<int32_t>(digit);
  if (value < 10) return static_cast<char>(kDigitOffset + value);
  return static_cast<char>(static_cast<uint8_t>((kLetterOffset + value) % 256));
}

uint32_t CheckedU32(uint64_t value) {
  if (value > std::numeric_limits<uint32_t>::max()) throw ConversionOverflow{};
  return static_cast<uint32_t>(value);
}

}  // namespace

std::string IntToBase(uint32_t value, uint32_t base, int32_t width) {
  std::string buffer(kBufferLength, kFillDigit);
  if (base < 2) {
    if (width >= 1) return buffer.substr(0, std::min<int32_t>(width, kBufferLength));
    return std::string(1, kFillDigit);
  }
  try {
    int digits = 0;
    uint32_t q = 0;
    do {
      q = value / base;
      const uint32_t d = value - q * base;
      value = q;
      buffer[kBufferLength - 1 - digits] = DigitCharacter(d);
      ++digits;
    } while (q != 0);
    const int keep = width >= 1 ? std::min<int32_t>(width, kBufferLength) : digits;
    return buffer.substr(kBufferLength - keep);
  } catch (...) {
    // The radix helpers never report an error: their callers show or send
    // what they get, so a digit overflow, or memory running out while the
    // text is built, gives "0" like every other failure here, and a caller
    // cannot tell it from a real zero. Hence every exception, not only
    // ConversionOverflow.
    return std::string(1, kFillDigit);
  }
}

uint32_t BaseToInt(const std::string& text, int32_t base) {
  // Below 2 no character can add anything but 0.
  if (base < 2) return 0;
  try {
    uint32_t result = 0;
    uint32_t weight = 1;
    for (size_t k = text.size(); k >= 1; --k) {
      int32_t code = static_cast<uint8_t>(text[k - 1]);
      if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
      const int32_t d = (code >= '0' && code <= '9') ? code - kDigitOffset : code - kLetterOffset;
      if (d >= 0 && d < base) {
        const uint32_t term = CheckedU32(static_cast<uint64_t>(d) * weight);
        result = CheckedU32(static_cast<uint64_t>(result) + term);
      }
      // A skipped character still takes its place.
      if (k > 1) weight = CheckedU32(static_cast<uint64_t>(weight) * static_cast<uint32_t>(base));
    }
    return result;
  } catch (...) {
    // As in IntToBase: an overflow gives 0, whatever was added up already.
    return 0;
  }
}

void StrUnitStartUp() {}
void StrUnitShutDown() {}

}  // namespace lpt
