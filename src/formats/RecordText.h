#pragma once
// What the Intel HEX and S-record readers share: hex digits read one at a
// time, and an error that names the file and the line.
#include <cstddef>
#include <string>

#include "support/RunErrors.h"

namespace lpt {

// The digit's value, or -1 for a character that is no hex digit.
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Throws UsageError "FILE line N: what".
class LineError {
 public:
  LineError(const std::string& fileName, size_t line) : fileName_(fileName), line_(line) {}
  [[noreturn]] void operator()(const std::string& what) const {
    throw UsageError(fileName_ + " line " + std::to_string(line_) + ": " + what);
  }

 private:
  const std::string& fileName_;
  size_t line_;
};

}  // namespace lpt
