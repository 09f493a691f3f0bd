// Ctrl-C in the middle of a write: the tool powers the socket down in order
// and exits with 130 of its own accord.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "CliFixture.h"
#include "sim/VcdReader.h"

namespace lpt::test {

TEST_F(CliTest, CtrlCPowersDownAndExits130) {
  MakeBlankChip(512);
  MakeFile("in.bin", Pattern(512));
  const std::string tool = ToolPath();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder_.c_str()) != 0) _exit(127);
    // Real time: the write takes seconds, so the signal lands inside it.
    execl(tool.c_str(), tool.c_str(), "write", "-c", "25040", "-i", "in.bin", "-q", "--trace",
          "write.vcd", "--port", "sim:25040,image=chip.img", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of handling it";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_NE(ChipMemory(), Pattern(512)) << "the write ran to its end";

  std::ifstream in(PathOf("write.vcd"));
  const sim::VcdData vcd = sim::ParseVcd(in);
  const auto& vcc = vcd.changes.at("VCC");
  ASSERT_FALSE(vcc.empty());
  EXPECT_FALSE(vcc.back().second);
  for (const char* line : {"CS", "SCK", "SI", "AUX"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(vcd.changes.at(line).back().second);
    EXPECT_LT(vcd.changes.at(line).back().first, vcc.back().first);
  }
}

}  // namespace lpt::test
