// `lpt-eeprom ports` as a whole process: it reads the system's own device
// list (its library from the system folder), which under Wine holds no LPT
// port, and says so as an answer, not as an error.
#include <gtest/gtest.h>

#include "CliFixture.h"

namespace lpt::test {

TEST_F(CliTest, PortsReadsTheSystemsDeviceList) {
  const ToolRun run = Run({"ports"});
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_EQ(run.out.rfind("No parallel port found: the system's device list has no LPT port.", 0),
            0u)
      << Said(run);
  EXPECT_EQ(run.err, "");
}

}  // namespace lpt::test
