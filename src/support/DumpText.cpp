#include "support/DumpText.h"

#include "support/RunErrors.h"
#include "support/StrUnit.h"

namespace lpt {

namespace {

constexpr std::string_view kEntryStart = " $";
constexpr std::string_view kEntryEnd = ",";
constexpr uint32_t kByteRadix = 16;
constexpr int32_t kByteDigits = 2;

void AppendEntry(std::string& text, std::string_view digits) {
  text += kEntryStart;
  text += digits;
  text += kEntryEnd;
}

}  // namespace

std::string HexPairCell(int column, int row) {
  if (column < 1 || column > kTableSide || row < 1 || row > kTableSide) {
    throw RangeError("table cell column " + std::to_string(column) + ", row " +
                     std::to_string(row) + ": both must be 1 to 16");
  }
  const char* rowDigits = column % 2 == 1 ? OddColumnRowDigits : EvenColumnRowDigits;
  return {rowDigits[row - 1], ColumnDigits[column - 1]};
}

std::string ByteTableText(std::string_view lineBreak) {
  std::string text;
  for (int row = 1; row <= kTableSide; ++row) {
    for (int column = 1; column <= kTableSide; ++column) {
      AppendEntry(text, HexPairCell(column, row));
    }
    text += lineBreak;
  }
  return text;
}

std::string BytesText(std::span<const uint8_t> bytes, size_t perLine, std::string_view lineBreak) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    AppendEntry(text, IntToBase(bytes[i], kByteRadix, kByteDigits));
    if ((perLine != 0 && (i + 1) % perLine == 0) || i + 1 == bytes.size()) text += lineBreak;
  }
  return text;
}

}  // namespace lpt
