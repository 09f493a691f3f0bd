// The 64-bit millisecond count for Windows XP: how wraps of the 32-bit count
// are found, and on Windows the program's own answer to GetTickCount64.
#include <gtest/gtest.h>

#include <cstdint>

#include "program/TickCount64.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace lpt {
namespace {

TEST(TickCount64, AReadingBelowTheLastOneCountsAWrap) {
  const struct {
    uint64_t last;
    uint32_t tick;
    uint64_t count;
  } cases[] = {
      {0, 1234, 1234},                    // the first reading
      {1000, 1000, 1000},                 // no time passed
      {1000, 0xFFFFFFFF, 0xFFFFFFFF},     // far on, not yet wrapped
      {0xFFFFFF00, 0x100, 0x100000100},   // wrapped once
      {0x2FFFFFFF0, 0x10, 0x300000010},   // the third wrap
      {0x100000100, 0x200, 0x100000200},  // after a wrap, none new
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WidenTick(c.tick, c.last), c.count) << std::hex << c.last << " then " << c.tick;
  }
}

#if defined(_WIN32)
// The low 32 bits of count lie between two GetTickCount readings.
bool Between(uint32_t before, uint64_t count, uint32_t after) {
  return static_cast<uint32_t>(static_cast<uint32_t>(count) - before) <= after - before;
}

TEST(TickCount64, CallsOfGetTickCount64ComeToThisProgramAndFollowGetTickCount) {
  // The linker took this program's import slot, not kernel32's: the function
  // behind GetTickCount64 lies in the program's own image.
  HMODULE owner = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&GetTickCount64)), &owner));
  EXPECT_EQ(owner, GetModuleHandleW(nullptr));

  const uint32_t before = GetTickCount();
  const uint64_t system = GetTickCount64();     // kernel32's, found at run time here
  const uint64_t widened = WidenedTickCount();  // the path XP takes
  const uint32_t after = GetTickCount();
  EXPECT_TRUE(Between(before, system, after)) << before << " " << system << " " << after;
  EXPECT_TRUE(Between(before, widened, after)) << before << " " << widened << " " << after;
  EXPECT_LE(WidenedTickCount() - widened, 1000u);  // and it keeps counting up
}
#endif

}  // namespace
}  // namespace lpt
