// The direct backend in a whole process whose port grant is empty: the
// preloaded double makes ioperm report success without granting anything,
// so start-up succeeds and the first port instruction faults. The command
// ends with the port-failure code, says why, and loses nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace lpt::test {

TEST_F(CliTest, AFaultingDirectPortEndsTheCommandWithCode2) {
  const std::map<std::string, std::string> emptyGrant{{"LD_PRELOAD", LPT_IOPERM_DOUBLE}};
  MakeFile("in.bin", Pattern(128));
  const std::vector<std::vector<std::string>> commands = {
      {"read", "-c", "25040", "-o", "out.bin"},
      {"write", "-c", "93C46", "-i", "in.bin", "--yes"},
      {"status", "-c", "25040"},
  };
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args[0]);
    args.insert(args.end(), {"--port", "direct", "-v"});
    const ToolRun run = Run(args, emptyGrant);
    EXPECT_EQ(run.exitCode, 2) << Said(run);
    // Start-up got its (empty) grant: the fault came from the instruction,
    // the first of which times the port by reading its data register.
    EXPECT_NE(run.err.find("driver: ioperm granted"), std::string::npos) << Said(run);
    EXPECT_NE(run.err.find("lpt-eeprom: the port failed: "), std::string::npos) << Said(run);
    EXPECT_NE(run.err.find("reading port 0x378"), std::string::npos) << Said(run);
    EXPECT_EQ(Names(), std::vector<std::string>{"in.bin"});
    EXPECT_EQ(FileBytes("in.bin"), Pattern(128));
  }
}

}  // namespace lpt::test
