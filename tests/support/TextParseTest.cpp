// The number reading every option shares: its edges are where the copies it
// replaced had differed.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/TextParse.h"

namespace lpt {
namespace {

constexpr uint64_t kMax64 = std::numeric_limits<uint64_t>::max();

TEST(ParseNumberTest, TakesDecimalAndHexWithinTheRange) {
  const struct {
    const char* text;
    uint64_t min, max;
    uint64_t value;
  } cases[] = {
      {"0", 0, 3, 0},
      {"3", 0, 3, 3},
      {"0x378", 1, 0xFFFD, 0x378},
      {"0XaBc", 0, 0xFFF, 0xABC},
      {"0888", 0, 1000, 888},  // leading zeros stay decimal
      {"0x0001", 1, 1, 1},
      {"18446744073709551615", 0, kMax64, kMax64},
      {"0xFFFFFFFFFFFFFFFF", 0, kMax64, kMax64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseNumber(c.text, c.min, c.max), c.value);
  }
}

TEST(ParseNumberTest, RefusesJunkAndWhatLiesOutsideTheRange) {
  const struct {
    const char* text;
    uint64_t min, max;
  } cases[] = {
      {"", 0, 10},
      {"0x", 0, 10},
      {"x10", 0, 10},
      {"-1", 0, 10},
      {"+1", 0, 10},
      {" 1", 0, 10},
      {"1 ", 0, 10},
      {"1a", 0, 0xFF},
      {"0b1", 0, 10},
      {"11", 0, 10},
      {"0", 1, 10},
      {"0xB", 0, 10},
      {"18446744073709551616", 0, kMax64},  // one past: must not wrap to 0
      {"0x10000000000000000", 0, kMax64},
      {"99999999999999999999999", 0, 60000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseNumber(c.text, c.min, c.max), std::nullopt);
  }
}

TEST(TextHelpersTest, WordTheirResultsAlike) {
  EXPECT_EQ(NumberExpected(0, 7), "expected a number from 0 to 7 (decimal or 0x hex)");
  EXPECT_EQ(NumberExpected(1, 0xFFFD, true),
            "expected a number from 0x1 to 0xFFFD (decimal or 0x hex)");
  EXPECT_EQ(NumberExpected(0, 0xFFFFFFFF, true),
            "expected a number from 0 to 0xFFFFFFFF (decimal or 0x hex)");
  EXPECT_EQ(HexText(0x1A0), "0x1A0");
  EXPECT_EQ(HexText(0x5, 2), "0x05");
  EXPECT_EQ(Lower("93C66,Time=REAL/Ä"), "93c66,time=real/Ä");
  EXPECT_EQ(IndentLines("a\nb\n", "  "), "  a\n  b\n");
  EXPECT_EQ(IndentLines("a\n\nlast", "> "), "> a\n> \n> last\n");
  EXPECT_EQ(IndentLines("", "  "), "");
}

}  // namespace
}  // namespace lpt
