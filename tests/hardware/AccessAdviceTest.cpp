// The advice under a refused port access fits what was tried and who tried.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardware/AccessAdvice.h"

namespace lpt {
namespace {

// The defaults keep a row down to what sets it apart: an empty group stands for one that is
// unknown, and only the row about a kernel without ioperm passes false last.
AccessAttempts Tried(bool root, bool direct, const std::string& device, DeviceState state,
                     const std::string& group = "", bool kernelHasDirect = true) {
  AccessAttempts attempts;
  attempts.root = root;
  attempts.directTried = direct;
  // Rows that try direct access alone leave this empty and pass Missing as the state. For such a
  // user the advice must not say "There is no", so Missing by itself does not mean a device was
  // looked for.
  attempts.device = device;
  attempts.deviceState = state;
  attempts.deviceGroup = group;
  attempts.kernelHasDirect = kernelHasDirect;
  return attempts;
}

TEST(AccessAdvice, FitsTheAttemptAndTheUser) {
  // The first letter is left off so that one case-sensitive search finds both "Run it as root" and
  // "Or run it as root".
  constexpr const char* kSuggestsRoot = "un it as root";
  const struct {
    const char* what;
    AccessAttempts attempts;
    // Each part must occur somewhere in the advice, in any order.
    std::vector<std::string> says;
    // None of these may occur, even inside a longer phrase: barring "group" also bars "group (lp".
    std::vector<std::string> never;
  } cases[] = {
      {"auto as a user, no device",
       Tried(false, true, "/dev/parport1", DeviceState::Missing),
       {"There is no /dev/parport1", "modprobe ppdev", "group (lp", "Or run it as root"},
       {"/dev/parport0"}},
      {"auto as root, no device",
       Tried(true, true, "/dev/parport1", DeviceState::Missing),
       {"There is no /dev/parport1", "even to root"},
       {kSuggestsRoot, "group"}},
      {"ppdev as a user outside the group",
       Tried(false, false, "/dev/parport0", DeviceState::NoPermission, "lp"),
       {"To use /dev/parport0, add your user to its group lp and log in again"},
       {kSuggestsRoot, "modprobe"}},
      {"ppdev as a user, group unknown",
       Tried(false, false, "/dev/parport2", DeviceState::NoPermission),
       {"ls -l /dev/parport2"},
       {kSuggestsRoot}},
      {"auto as a user, device held",
       Tried(false, true, "/dev/parport0", DeviceState::Refused),
       {"/dev/parport0 is held by another driver", "Or run it as root"},
       {"group"}},
      {"direct as a user",
       Tried(false, true, "", DeviceState::Missing),
       {"Run it as root for direct port access", "--port ppdev"},
       {"There is no"}},
      {"auto as a user on a kernel without ioperm",
       Tried(false, true, "/dev/parport0", DeviceState::NoPermission, "lp", false),
       {"group lp", "not even for root"},
       {kSuggestsRoot}},
      {"direct as root",
       Tried(true, true, "", DeviceState::Missing),
       {"even to root", "--port ppdev"},
       {kSuggestsRoot}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string advice = AccessAdvice(c.attempts);
    // An ASSERT, because back() on an empty string is undefined behaviour.
    ASSERT_FALSE(advice.empty());
    EXPECT_EQ(advice.back(), '\n');
    for (const std::string& part : c.says)
      EXPECT_NE(advice.find(part), std::string::npos) << advice;
    for (const std::string& part : c.never)
      EXPECT_EQ(advice.find(part), std::string::npos) << advice;
  }
}

}  // namespace
}  // namespace lpt
