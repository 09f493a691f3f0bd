// The inpout32.dll driver path in whole processes: a copy of the tool with
// the library's double beside it, the double answering through a simulated
// 25040 of its own in real time. A write and a read-back run through
// Inp32/Out32 end to end, with --port inpout and with auto where ntport.dll
// is missing; with neither library the error names both.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "hardware/WindowsFolders.h"

namespace lpt::test {

namespace fs = std::filesystem;

class InpOutTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    program_ = folder_ / "program";
    log_ = PathOf("calls.log");
    fs::create_directories(program_);
    fs::copy_file(ToolPath(), program_ / "lpt-eeprom.exe");
  }
  void PutDouble() { fs::copy_file(WindowsPath(LPT_INPOUT_DOUBLE), program_ / "inpout32.dll"); }
  ToolRun RunCopy(std::vector<std::string> args) {
    const ToolRun run = RunProgram(
        (program_ / "lpt-eeprom.exe").string(), args, folder_.string(),
        {{"INPOUT_DOUBLE_LOG", log_}, {"INPOUT_DOUBLE_SIM", "25040,image=" + PathOf(kChipImage)}});
    // The double's socket reports the timing rules the tool broke on stderr.
    ExpectTimingKept(run);
    return run;
  }

  fs::path program_;
  std::string log_;
};

TEST_F(InpOutTest, AWriteAndAReadRunThroughTheLibrary) {
  PutDouble();
  MakeFile("in.bin", Pattern(512));
  for (const char* port : {"inpout", "auto"}) {
    SCOPED_TRACE(port);
    MakeBlankChip(512);
    fs::remove(log_);
    fs::remove(folder_ / "out.bin");
    const ToolRun write =
        RunCopy({"write", "-c", "25040", "-i", "in.bin", "--port", port, "--yes"});
    ASSERT_EQ(write.exitCode, 0) << Said(write);
    EXPECT_EQ(ChipMemory(), Pattern(512));
    const ToolRun read = RunCopy({"read", "-c", "25040", "-o", "out.bin", "--port", port, "-v"});
    ASSERT_EQ(read.exitCode, 0) << Said(read);
    EXPECT_EQ(FileBytes("out.bin"), Pattern(512));
    EXPECT_NE(read.err.find("port: inpout 0x378"), std::string::npos) << Said(read);
    // Loaded, asked and freed once per run, by the tool rather than its exit.
    EXPECT_EQ(ReadText(log_),
              "attach\nIsInpOutDriverOpen\ndetach (freed)\nattach\nIsInpOutDriverOpen\n"
              "detach (freed)\n");
  }
}

TEST_F(InpOutTest, AutoTriesNtportFirstAndWithNeitherNamesBoth) {
  MakeBlankChip(512);
  const ToolRun run = RunCopy({"read", "-c", "25040", "-o", "out.bin"});
  EXPECT_EQ(run.exitCode, 2) << Said(run);
  const std::string program = (program_ / "").string();
  const size_t ntport = run.err.find(program + "ntport.dll: not found");
  const size_t inpout = run.err.find(program + "inpout32.dll: not found");
  EXPECT_NE(ntport, std::string::npos) << Said(run);
  EXPECT_NE(inpout, std::string::npos) << Said(run);
  EXPECT_LT(ntport, inpout) << Said(run);
  EXPECT_FALSE(fs::exists(folder_ / "out.bin"));
}

// The simulated socket's probe=fault walks the same chain: inpout32.dll is
// opened and held while the traffic stays on the tool's own socket.
TEST_F(InpOutTest, TheSocketsProbeFaultHoldsTheLibraryForTheRun) {
  PutDouble();
  MakeBlankChip(512);
  const ToolRun run = RunCopy({"info", "--port", "sim:25040,probe=fault,time=virtual"});
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(run.out.find("driver: inpout32.dll loaded from " + (program_ / "").string() +
                         "inpout32.dll, its driver open"),
            std::string::npos)
      << Said(run);
  EXPECT_NE(run.out.find("ntport.dll: not found"), std::string::npos) << Said(run);
  EXPECT_EQ(ReadText(log_), "attach\nIsInpOutDriverOpen\ndetach (freed)\n");
}

}  // namespace lpt::test
