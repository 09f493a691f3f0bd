#include "support/TextParse.h"

#include <cinttypes>
#include <cstdio>

namespace lpt {

std::optional<uint64_t> ParseNumber(std::string_view text, uint64_t min, uint64_t max) {
  unsigned radix = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Checked before the step, so that no digit string wraps around.
    if (digit > max || value > (max - digit) / radix) return std::nullopt;
    value = value * radix + digit;
  }
  if (value < min) return std::nullopt;
  return value;
}

std::string NumberExpected(uint64_t min, uint64_t max, bool hexBounds) {
  auto bound = [&](uint64_t value) {
    if (!hexBounds || value == 0) return std::to_string(value);
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return std::string(text);
  };
  return "expected a number from " + bound(min) + " to " + bound(max) + " (decimal or 0x hex)";
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string HexText(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string IndentLines(std::string_view text, std::string_view indent) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out += indent;
    out += text.substr(start, end - start);
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace lpt
