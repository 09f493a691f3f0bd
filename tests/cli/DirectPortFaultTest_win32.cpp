// The direct backend in a whole process whose driver opened nothing: the
// ntport.dll double beside a copy of the tool is loaded and its EnablePorts
// called, so start-up succeeds and the first port instruction faults. The
// command ends with the port-failure code, says why, loses nothing and
// still gives the range back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "hardware/WindowsFolders.h"

namespace lpt::test {

TEST_F(CliTest, AFaultingDirectPortEndsTheCommandWithCode2) {
  namespace fs = std::filesystem;
  const fs::path program = folder_ / "program";
  fs::create_directories(program);
  fs::copy_file(ToolPath(), program / "lpt-eeprom.exe");
  fs::copy_file(WindowsPath(LPT_NTPORT_DOUBLE), program / "ntport.dll");
  const std::string log = PathOf("calls.log");
  MakeFile("in.bin", Pattern(128));

  const std::vector<std::vector<std::string>> commands = {
      {"read", "-c", "25040", "-o", "out.bin"},
      {"write", "-c", "93C46", "-i", "in.bin", "--yes"},
  };
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args[0]);
    fs::remove(log);
    args.insert(args.end(), {"--port", "direct", "-v"});
    const ToolRun run = RunProgram((program / "lpt-eeprom.exe").string(), args, folder_.string(),
                                   {{"NTPORT_DOUBLE_LOG", log}});
    EXPECT_EQ(run.exitCode, 2) << Said(run);
    EXPECT_NE(run.err.find("driver: loaded from "), std::string::npos) << Said(run);
    EXPECT_NE(run.err.find("lpt-eeprom: the port failed: "), std::string::npos) << Said(run);
    // The first instruction times the port by reading its data register.
    EXPECT_NE(run.err.find("reading port 0x378"), std::string::npos) << Said(run);
    EXPECT_EQ(ReadText(log),
              "attach\nEnablePorts 0x378 0x37A\nDisablePorts 0x378 0x37A\ndetach (freed)\n");
    EXPECT_FALSE(fs::exists(folder_ / "out.bin"));
    EXPECT_EQ(FileBytes("in.bin"), Pattern(128));
  }
}

}  // namespace lpt::test
