// The dump text both front ends print: table cells and the line breaking of
// a dump's bytes.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/DumpText.h"
#include "support/RunErrors.h"

namespace lpt {
namespace {

TEST(DumpText, TableCellsOutsideTheTableAreARangeError) {
  for (const auto& [column, row] : {std::pair{0, 1}, {17, 1}, {1, 0}, {1, 17}}) {
    EXPECT_THROW(HexPairCell(column, row), RangeError) << column << ", " << row;
  }
}

TEST(DumpText, BytesBreakAfterEveryFullLineAndAfterTheLast) {
  const std::vector<uint8_t> bytes = {0x00, 0x1F, 0xA0, 0xFF, 0x05};
  struct Case {
    size_t count;
    size_t perLine;
    const char* lineBreak;
    const char* expected;
  };
  const Case cases[] = {
      {5, 2, "\n", " $00, $1F,\n $A0, $FF,\n $05,\n"},
      {4, 2, "\n", " $00, $1F,\n $A0, $FF,\n"},  // no empty line after a full one
      {3, 3, "\r\n", " $00, $1F, $A0,\r\n"},
      {5, 0, "\n", " $00, $1F, $A0, $FF, $05,\n"},
      {3, 1, "", " $00, $1F, $A0,"},  // one run with no break at all
      {0, 4, "\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BytesText(std::span(bytes).first(c.count), c.perLine, c.lineBreak), c.expected)
        << c.count << " bytes, " << c.perLine << " per line";
  }
}

}  // namespace
}  // namespace lpt
