#include <gtest/gtest.h>

#include "support/StrUnit.h"

namespace lpt {
namespace {

TEST(StrUnit, IntToBase) {
  struct Case {
    uint32_t value;
    uint32_t base;
    int32_t width;
    std::string expected;
  };
  const std::string zeros33(33, '0');
  const Case cases[] = {
      {165, 2, 8, "10100101"},
      {5, 2, 8, "00000101"},
      {511, 16, 2, "FF"},  // the leading digit is cut off
      {90, 16, 4, "005A"},
      {255, 16, 0, "FF"},
      {255, 16, -3, "FF"},
      {0, 10, 0, "0"},
      {0, 10, 3, "000"},
      {7, 2, 40, std::string(30, '0') + "111"},
      {7, 2, 33, std::string(30, '0') + "111"},
      {4294967295u, 2, 0, std::string(32, '1')},
      {4294967295u, 2, 33, "0" + std::string(32, '1')},
      {4294967295u, 10, 0, "4294967295"},
      {35, 36, 0, "Z"},
      {36, 37, 0, "["},  // code 91, just past Z
      {300, 256, 0, "1c"},
      {210, 256, 0, "\x09"},  // (55 + 210) mod 256
      {12345, 1, 0, "0"},
      {12345, 0, 0, "0"},
      {12345, 0, 5, "00000"},
      {12345, 1, 40, zeros33},
      {12345, 1, -1, "0"},
      {2147483648u, 2147483649u, 0, "0"},     // digit value too large: "0"
      {2147483592u, 2147483593u, 0, "\xFF"},  // the largest digit value that converts
      {2147483593u, 2147483594u, 0, "0"},
      {2147483593u, 2147483594u, 4, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntToBase(c.value, c.base, c.width), c.expected)
        << "IntToBase(" << c.value << ", " << c.base << ", " << c.width << ")";
  }
}

TEST(StrUnit, BaseToInt) {
  struct Case {
    std::string text;
    int32_t base;
    uint32_t expected;
  };
  const Case cases[] = {
      {"ff", 16, 255},
      {"FFFFFFFF", 16, 4294967295u},
      {"0x1F", 16, 31},  // x is skipped but keeps its place
      {"1G", 16, 16},
      {"1 0", 16, 256},
      {"1-", 16, 16},
      {" 1", 16, 1},
      {"$1F", 16, 31},
      {":", 16, 3},
      {"@", 16, 9},
      {"1:", 16, 19},
      {"000000001", 16, 0},  // 16^8 overflows the weight
      {"00000001", 16, 1},
      {"4294967295", 10, 4294967295u},
      {"4294967296", 10, 0},  // the sum overflows
      {"9999999999", 10, 0},  // a product overflows
      {std::string(32, '1'), 2, 4294967295u},
      {"0" + std::string(32, '1'), 2, 0},
      {"", 16, 0},
      {"12", 1, 0},
      {"12", 0, 0},
      {"12", -16, 0},
      {"z", 36, 35},
      {"Z", 36, 35},
      {"z", 35, 0},
      // Letters outside a..z are not folded, and codes above 127 count as
      // unsigned: 192 - 55 and 224 - 55.
      {"\xC0", 200, 137},
      {"\xE0", 200, 169},
      {"\xE0", 16, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaseToInt(c.text, c.base), c.expected)
        << "BaseToInt(\"" << c.text << "\", " << c.base << ")";
  }
}

TEST(StrUnit, RoundTripsEveryBase) {
  const uint32_t values[] = {0, 1, 35, 36, 255, 4096, 65535, 2147483647u, 4294967295u};
  for (uint32_t base = 2; base <= 36; ++base) {
    for (uint32_t value : values) {
      EXPECT_EQ(BaseToInt(IntToBase(value, base, 0), static_cast<int32_t>(base)), value)
          << value << " in base " << base;
    }
  }
}

}  // namespace
}  // namespace lpt
