// Outputs in a folder that cannot be written, and a disk with no room: the
// tool finds the first before the socket is touched, and never fails a
// command that changed nothing for want of room to store the image.
#include <unistd.h>

#include <filesystem>

#include "CliFixture.h"

namespace lpt::test {

namespace {

namespace fs = std::filesystem;

class FolderLimitsTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    MakeChip(Pattern(512));
    // Root writes anywhere: such a test runs the tool as nobody, who may
    // write in the test's folder and the chip's image but not in ro/.
    fs::permissions(folder_, fs::perms::all);
    fs::permissions(PathOf(kChipImage), fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read | fs::perms::others_write);
    if (geteuid() == 0 && RunWithout({"--version"}).exitCode == 127) {
      GTEST_SKIP() << "nobody may not run the tool from this build folder";
    }
    fs::create_directory(PathOf("ro"));
    fs::permissions(PathOf("ro"), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  }

  ToolRun RunWithout(const std::vector<std::string>& arguments, uint64_t fileSizeCap = 0) {
    ToolLimits limits;
    limits.asNobody = geteuid() == 0;
    limits.fileSizeCap = fileSizeCap;
    return RunToolLimited(arguments, folder_.string(), limits);
  }
};

TEST_F(FolderLimitsTest, AnOutputThatCouldNotBeCreatedIsFoundBeforeTheSession) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* named;
  };
  const Case cases[] = {
      {"dump", {"read", "-c", "25040", "-o", "ro/out.bin", "--trace", "t.vcd"}, "ro/out.bin"},
      {"trace", {"read", "-c", "25040", "-o", "out.bin", "--trace", "ro/t.vcd"}, "ro/t.vcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(PathOf("t.vcd"));
    fs::remove(PathOf("out.bin"));
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--port", Sim("25040")});
    const ToolRun run = RunWithout(arguments);
    EXPECT_EQ(run.exitCode, 4) << Said(run);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << Said(run);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << Said(run);
    // No session ran: it would have left its trace or its dump.
    EXPECT_EQ(Names(), (std::vector<std::string>{kChipImage, "ro"})) << Said(run);
    EXPECT_TRUE(fs::is_empty(PathOf("ro")));
  }
}

TEST_F(FolderLimitsTest, ACommandThatChangedNothingNeedsNoRoomToStoreTheImage) {
  MakeFile("same.bin", Pattern(512));
  // Room for nothing as large as the image.
  const ToolRun verify =
      RunWithout({"verify", "-c", "25040", "-i", "same.bin", "--port", Sim("25040")}, 100);
  EXPECT_EQ(verify.exitCode, 0) << Said(verify);

  // A write that changed the chip still reports the image it could not store.
  MakeFile("other.bin", std::vector<uint8_t>(512, 0x33));
  const ToolRun write =
      RunWithout({"write", "-c", "25040", "-i", "other.bin", "--port", Sim("25040")}, 100);
  EXPECT_EQ(write.exitCode, 4) << Said(write);
  EXPECT_NE(write.err.find(kChipImage), std::string::npos) << Said(write);
  EXPECT_EQ(ChipMemory(), Pattern(512));
}

}  // namespace
}  // namespace lpt::test
