#include <gtest/gtest.h>

#include "support/BitUnit.h"
#include "support/RunErrors.h"

namespace lpt {
namespace {

TEST(BitUnit, TestsTheBitAtIndexModThirtyTwo) {
  struct Case {
    uint8_t index;
    uint32_t value;
    bool expected;
  };
  const Case cases[] = {
      {3, 8, true},     {35, 8, true}, {2, 8, false}, {0, 1, true},      {7, 0x80, true},
      {7, 0x7F, false}, {32, 1, true}, {64, 1, true}, {231, 0x80, true},  // 231 mod 32 = 7
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ByteBit(c.index, static_cast<uint8_t>(c.value)), c.expected)
        << "ByteBit(" << int(c.index) << ", " << c.value << ")";
  }
  const Case longCases[] = {
      {31, 2147483648u, true}, {32, 1, true},    {63, 2147483648u, true},  {30, 2147483648u, false},
      {8, 0x100, true},        {8, 0xFF, false}, {255, 2147483648u, true}, {16, 0xFFFEFFFF, false},
  };
  for (const Case& c : longCases) {
    EXPECT_EQ(LongBit(c.index, c.value), c.expected)
        << "LongBit(" << int(c.index) << ", " << c.value << ")";
  }
}

TEST(BitUnit, SetsAndClearsOneBitOnly) {
  struct Case {
    uint8_t index;
    uint32_t target;
    bool state;
    uint32_t expected;
  };
  const Case byteCases[] = {
      {0, 255, false, 254},    {0, 254, true, 255}, {7, 0, true, 0x80},
      {39, 0xFF, false, 0x7F}, {3, 8, true, 8},     {3, 0, false, 0},
  };
  for (const Case& c : byteCases) {
    uint8_t target = static_cast<uint8_t>(c.target);
    SetByteBit(c.index, target, c.state);
    EXPECT_EQ(target, c.expected) << "SetByteBit(" << int(c.index) << ", " << c.target << ")";
  }
  const Case longCases[] = {
      {31, 0, true, 2147483648u}, {31, 0xFFFFFFFF, false, 0x7FFFFFFF}, {32, 0, true, 1},
      {8, 0, true, 0x100},        {63, 0, true, 2147483648u},          {15, 0xFFFF, false, 0x7FFF},
  };
  for (const Case& c : longCases) {
    uint32_t target = c.target;
    SetLongBit(c.index, target, c.state);
    EXPECT_EQ(target, c.expected) << "SetLongBit(" << int(c.index) << ", " << c.target << ")";
  }
}

TEST(BitUnit, ByteFormsRejectIndexesPastTheByte) {
  for (int index = 0; index <= 255; ++index) {
    const uint8_t i = static_cast<uint8_t>(index);
    if (index % 32 < 8) continue;
    for (uint8_t value : {uint8_t{0}, uint8_t{0x5A}, uint8_t{0xFF}}) {
      EXPECT_THROW(ByteBit(i, value), RangeError) << "index " << index;
      uint8_t target = value;
      EXPECT_THROW(SetByteBit(i, target, true), RangeError) << "index " << index;
      EXPECT_THROW(SetByteBit(i, target, false), RangeError) << "index " << index;
      EXPECT_EQ(target, value) << "index " << index;
    }
  }
  try {
    ByteBit(8, 0);
    FAIL() << "no error";
  } catch (const RangeError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Range check error: ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace lpt
