// "-" as a file name: standard output for what read and merge write,
// standard input for what write, verify, show, diff and merge read, with
// the same limits as a file; never a file named "-".
#include <gtest/gtest.h>

#include <filesystem>

#include "CliFixture.h"

namespace lpt::test {

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

class StreamTest : public CliTest {
 protected:
  ToolRun RunFrom(const std::string& inputName, const std::vector<std::string>& arguments) {
    return RunToolWithInput(arguments, folder_.string(), PathOf(inputName));
  }
  void TearDown() override {
    EXPECT_FALSE(std::filesystem::exists(PathOf("-"))) << "a file named - was made";
    CliTest::TearDown();
  }
};

}  // namespace

// The file is on stdout, and only the file: the summary goes to stderr.
TEST_F(StreamTest, ReadWritesTheImageToStandardOutput) {
  MakeChip(Pattern(512));
  const ToolRun binary = Run({"read", "-c", "25040", "-o", "-", "--port", Sim("25040")});
  ASSERT_EQ(binary.exitCode, 0) << Said(binary);
  EXPECT_EQ(Bytes(binary.out), Pattern(512));
  EXPECT_NE(binary.err.find("into standard output"), std::string::npos) << Said(binary);

  const ToolRun text =
      Run({"read", "-c", "25040", "-o", "-", "--format", "srec", "--port", Sim("25040")});
  ASSERT_EQ(text.exitCode, 0) << Said(text);
  MakeFile("saved.s19", Bytes(text.out));
  MakeBlankChip(512);
  ASSERT_EQ(Run({"write", "-c", "25040", "-i", "saved.s19", "--port", Sim("25040")}).exitCode, 0);
  EXPECT_EQ(ChipMemory(), Pattern(512));

  MakeFile("a.bin", Pattern(64));
  MakeFile("b.bin", std::vector<uint8_t>(64, 0xAB));
  const ToolRun merged = Run({"merge", "a.bin", "b.bin", "-o", "-"});
  ASSERT_EQ(merged.exitCode, 0) << Said(merged);
  std::vector<uint8_t> expected = Pattern(32);
  expected.resize(64, 0xAB);
  EXPECT_EQ(Bytes(merged.out), expected);
}

TEST_F(StreamTest, InputsComeFromStandardInput) {
  MakeBlankChip(512);
  MakeFile("in.bin", Pattern(512));
  const ToolRun write =
      RunFrom("in.bin", {"write", "-c", "25040", "-i", "-", "--port", Sim("25040")});
  ASSERT_EQ(write.exitCode, 0) << Said(write);
  EXPECT_EQ(ChipMemory(), Pattern(512));
  EXPECT_NE(write.out.find("of standard input"), std::string::npos) << Said(write);
  EXPECT_EQ(
      RunFrom("in.bin", {"verify", "-c", "25040", "-i", "-", "--port", Sim("25040")}).exitCode, 0);

  const ToolRun same = RunFrom("in.bin", {"diff", "-", "in.bin"});
  EXPECT_EQ(same.exitCode, 0) << Said(same);
  EXPECT_NE(same.out.find("standard input and in.bin are the same"), std::string::npos)
      << Said(same);
  const ToolRun show = RunFrom("in.bin", {"show", "-", "--length", "2"});
  EXPECT_EQ(show.exitCode, 0) << Said(show);
  EXPECT_EQ(show.out, " $03, $0A,\n");
}

// As for a file: at most the range and one byte are read, and the size is
// judged before the chip is touched.
TEST_F(StreamTest, StandardInputIsHeldToTheRange) {
  MakeChip(std::vector<uint8_t>(512, 0x5A));
  MakeFile("long.bin", Pattern(4096));
  const ToolRun longer =
      RunFrom("long.bin", {"write", "-c", "25040", "-i", "-", "--port", Sim("25040")});
  EXPECT_EQ(longer.exitCode, 3) << Said(longer);
  EXPECT_NE(longer.err.find("standard input is more than 512 bytes"), std::string::npos)
      << Said(longer);
  EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(512, 0x5A));

  const ToolRun cut = RunFrom(
      "long.bin", {"write", "-c", "25040", "-i", "-", "--truncate", "--port", Sim("25040")});
  ASSERT_EQ(cut.exitCode, 0) << Said(cut);
  std::vector<uint8_t> start = Pattern(4096);
  start.resize(512);
  EXPECT_EQ(ChipMemory(), start);

  const ToolRun twice = RunFrom("long.bin", {"diff", "-", "-"});
  EXPECT_EQ(twice.exitCode, 3) << Said(twice);
  EXPECT_NE(twice.err.find("once"), std::string::npos) << Said(twice);
}

#ifndef _WIN32
// Binary on a person's screen is refused before the chip is read; text
// formats are fine there.
TEST_F(StreamTest, BinaryToATerminalIsRefusedWithAHint) {
  MakeChip(Pattern(512));
  ToolLimits terminal;
  terminal.terminalOutput = true;
  terminal.seconds = 30;
  const ToolRun binary =
      RunToolLimited({"read", "-c", "25040", "-o", "-", "--port", Sim("25040"), "--trace", "t.vcd"},
                     folder_.string(), terminal);
  EXPECT_EQ(binary.exitCode, 3) << Said(binary);
  EXPECT_NE(binary.err.find("terminal"), std::string::npos) << Said(binary);
  EXPECT_NE(binary.err.find("--format ihex"), std::string::npos) << Said(binary);
  EXPECT_FALSE(std::filesystem::exists(PathOf("t.vcd"))) << "a session was started";

  const ToolRun text =
      RunToolLimited({"read", "-c", "25040", "-o", "-", "--format", "ihex", "--port", Sim("25040")},
                     folder_.string(), terminal);
  EXPECT_EQ(text.exitCode, 0) << Said(text);
}
#endif

}  // namespace lpt::test
