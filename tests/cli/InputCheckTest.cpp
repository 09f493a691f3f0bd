// Bad input is refused before the socket is touched: exit code 3 (4 for a
// file that cannot be read), one line naming the problem, the chip as it was
// and no trace of a session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "CliFixture.h"

namespace lpt::test {

namespace {

std::vector<uint8_t> Memory512() {
  std::vector<uint8_t> bytes(512);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  return bytes;
}

// A HEX file of 16-byte records covering size bytes of 0x11, then EOF.
std::string HexOf(size_t size, uint32_t first = 0) {
  std::string text;
  for (size_t at = 0; at < size; at += 16) {
    const uint32_t address = first + static_cast<uint32_t>(at);
    char head[16];
    std::snprintf(head, sizeof head, ":10%04X00", address);
    text += head;
    uint8_t sum = static_cast<uint8_t>(0x10 + (address >> 8) + (address & 0xFF));
    for (int i = 0; i < 16; ++i) {
      text += "11";
      sum = static_cast<uint8_t>(sum + 0x11);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "%02X\n", static_cast<uint8_t>(0x100 - sum) & 0xFF);
    text += tail;
  }
  return text + ":00000001FF\n";
}

class RefusedTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    MakeChip(Memory512());
  }

  // The run ended with code, said something naming each key word on one
  // line, and left the chip and the folder alone.
  void ExpectRefused(const std::vector<std::string>& arguments, int code,
                     const std::vector<std::string>& keyWords) {
    std::vector<std::string> withTrace = arguments;
    withTrace.insert(withTrace.end(), {"--trace", "session.vcd"});
    const ToolRun run = Run(withTrace);
    EXPECT_EQ(run.exitCode, code) << Said(run);
    for (const std::string& word : keyWords)
      EXPECT_NE(run.err.find(word), std::string::npos) << word << "\n" << Said(run);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << Said(run);
    EXPECT_EQ(ChipMemory(), Memory512());
    EXPECT_FALSE(std::filesystem::exists(PathOf("session.vcd"))) << "a session was started";
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.bin")));
  }
};

}  // namespace

TEST_F(RefusedTest, ImageOfTheWrongSize) {
  MakeFile("short.bin", std::vector<uint8_t>(100, 0x22));
  MakeFile("long.bin", std::vector<uint8_t>(600, 0x33));
  ExpectRefused({"write", "-c", "25040", "-i", "short.bin", "--port", Sim("25040")}, 3,
                {"short.bin", "100", "512", "--pad"});
  ExpectRefused({"write", "-c", "25040", "-i", "long.bin", "--port", Sim("25040")}, 3,
                {"long.bin", "600", "512", "--truncate"});
  ExpectRefused({"verify", "-c", "25040", "-i", "short.bin", "--port", Sim("25040")}, 3,
                {"short.bin", "100"});
}

TEST_F(CliTest, PadAndTruncateFitAnImageToTheChip) {
  MakeChip(std::vector<uint8_t>(512, 0x00));
  MakeFile("short.bin", std::vector<uint8_t>(100, 0x22));
  ASSERT_EQ(
      Run({"write", "-c", "25040", "--pad", "-i", "short.bin", "--port", Sim("25040")}).exitCode,
      0);
  std::vector<uint8_t> expected(512, 0xFF);
  std::fill(expected.begin(), expected.begin() + 100, 0x22);
  EXPECT_EQ(ChipMemory(), expected);

  std::vector<uint8_t> longer = Pattern(600);
  MakeFile("long.bin", longer);
  ASSERT_EQ(Run({"write", "-c", "25040", "--truncate", "-i", "long.bin", "--port", Sim("25040")})
                .exitCode,
            0);
  longer.resize(512);
  EXPECT_EQ(ChipMemory(), longer);
}

TEST_F(RefusedTest, IntelHexThatDoesNotFit) {
  std::string badSum = HexOf(512);
  char& digit = badSum[badSum.find('\n', 50) - 1];  // last checksum digit of the second record
  digit = digit == '0' ? '1' : '0';
  MakeFile("bad.hex", std::vector<uint8_t>(badSum.begin(), badSum.end()));
  ExpectRefused({"write", "-c", "25040", "-i", "bad.hex", "--port", Sim("25040")}, 3,
                {"bad.hex", "line 2", "checksum"});

  const std::string outside = HexOf(512 + 16);
  MakeFile("big.hex", std::vector<uint8_t>(outside.begin(), outside.end()));
  ExpectRefused({"write", "-c", "25040", "-i", "big.hex", "--port", Sim("25040")}, 3,
                {"big.hex", "line 33", "0x200"});

  const std::string partial = HexOf(256);
  MakeFile("half.hex", std::vector<uint8_t>(partial.begin(), partial.end()));
  ExpectRefused({"write", "-c", "25040", "-i", "half.hex", "--port", Sim("25040")}, 3,
                {"half.hex", "256", "--pad"});

  std::string cut = HexOf(512);
  cut.resize(cut.find(":00000001FF"));
  MakeFile("cut.hex", std::vector<uint8_t>(cut.begin(), cut.end()));
  ExpectRefused({"write", "-c", "25040", "-i", "cut.hex", "--port", Sim("25040")}, 3,
                {"cut.hex", "end-of-file"});
}

TEST_F(RefusedTest, BadOptions) {
  MakeFile("in.bin", Memory512());
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::vector<std::string> keyWords;
  };
  const std::vector<Case> cases = {
      {{"read", "-c", "24C02", "-o", "out.bin"}, 3, {"24C02", "25040", "93C86"}},
      {{"read", "-c", "25040", "--org", "8", "-o", "out.bin"}, 3, {"--org"}},
      {{"read", "-c", "93C66A", "--org", "16", "-o", "out.bin"}, 3, {"--org 16", "93C66A", "x8"}},
      {{"write", "-c", "93c66b", "--org", "8", "-i", "in.bin"}, 3, {"--org 8", "93C66B", "x16"}},
      // A fixed x8 part takes bytes without --org.
      {{"fill", "-c", "93C66A", "--value", "100"}, 3, {"100", "0xFF"}},
      {{"read", "-c", "25040", "--offset", "0x200", "-o", "out.bin"}, 3, {"0x200", "512"}},
      {{"read", "-c", "25040", "--offset", "0x1F0", "--length", "32", "-o", "out.bin"}, 3, {"32"}},
      {{"read", "-c", "93C66", "--offset", "3", "-o", "out.bin"}, 3, {"even"}},
      {{"read", "-c", "25040", "--length", "ten", "-o", "out.bin"}, 3, {"ten"}},
      {{"fill", "-c", "25040", "--value", "1FF"}, 3, {"1FF", "0xFF"}},
      {{"fill", "-c", "93C66", "--value", "10000"}, 3, {"10000", "0xFFFF"}},
      {{"fill", "-c", "93C66", "--value", "5G"}, 3, {"5G"}},
      {{"status", "-c", "93C46"}, 3, {"93C46", "status"}},
      {{"write", "-c", "25040", "-i", "missing.bin"}, 4, {"missing.bin"}},
      {{"read", "-c", "25040", "-o", "no-such-folder/out.bin"}, 3, {"no-such-folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--port", Sim(arguments[2])});
    ExpectRefused(arguments, c.code, c.keyWords);
  }
}

TEST_F(RefusedTest, BadPortChoices) {
  ExpectRefused({"read", "-c", "25040", "-o", "out.bin", "--port", "lpt1"}, 3, {"lpt1"});
  ExpectRefused(
      {"read", "-c", "25040", "-o", "out.bin", "--port", Sim("25040"), "--base", "0x10000"}, 3,
      {"0x10000"});
  // A real port changes only with a person's yes, and there is no terminal.
  MakeFile("in.bin", Memory512());
  const ToolRun run = Run({"write", "-c", "25040", "-i", "in.bin", "--port", "direct"});
  EXPECT_EQ(run.exitCode, 3) << Said(run);
  EXPECT_NE(run.err.find("--yes"), std::string::npos) << Said(run);
}

// Files the command would write at the end are checked at the start: a long
// read or a write is never wasted on an output that cannot be kept.
TEST_F(RefusedTest, OutputsThatCouldNotBeWritten) {
  MakeFile("in.bin", Memory512());
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int code;
    const char* keyWord;
  };
  const std::vector<Case> cases = {
      {"trace folder missing",
       {"write", "-c", "25040", "-i", "in.bin", "--trace", "gone/t.vcd", "--port", Sim("25040")},
       3,
       "gone"},
      {"read-only output",
       {"read", "-c", "25040", "-o", "locked.bin", "--trace", "t.vcd", "--port", Sim("25040")},
       4,
       "locked.bin"},
      {"read-only image",
       {"write", "-c", "25040", "-i", "in.bin", "--trace", "t.vcd", "--port", Sim("25040")},
       3,
       kChipImage},
  };
  MakeFile("locked.bin", {1, 2, 3});
  MakeReadOnly(PathOf("locked.bin"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeChip(std::vector<uint8_t>(512, 0x5A));
    if (c.keyWord == std::string(kChipImage)) MakeReadOnly(PathOf(kChipImage));
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.code) << Said(run);
    EXPECT_NE(run.err.find(c.keyWord), std::string::npos) << Said(run);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << Said(run);
    EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(512, 0x5A)) << "the chip was written";
    EXPECT_EQ(FileBytes("locked.bin"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(PathOf("t.vcd"))) << "a session was started";
  }
}

TEST_F(CliTest, CommandLineMistakesAreUsageErrors) {
  EXPECT_EQ(Run({}).exitCode, 3);
  EXPECT_EQ(Run({"frobnicate"}).exitCode, 3);
  EXPECT_EQ(Run({"read", "-c", "25040"}).exitCode, 3);  // no -o
  EXPECT_EQ(Run({"read", "-c", "93C66", "--org", "12", "-o", "x.bin"}).exitCode, 3);
  EXPECT_EQ(Run({"read", "-c", "25040", "--format", "srec", "-o", "x.bin"}).exitCode, 3);
  EXPECT_TRUE(Names().empty());
}

TEST_F(CliTest, EverySubcommandHasHelpWithAnExample) {
  for (const char* command : {"read", "write", "verify", "erase", "fill", "status", "chips", "info",
                              "table", "show", "merge"}) {
    SCOPED_TRACE(command);
    const ToolRun run = Run({command, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Example"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("lpt-eeprom " + std::string(command)), std::string::npos) << run.out;
  }
  const ToolRun top = Run({"--help"});
  EXPECT_EQ(top.exitCode, 0);
  EXPECT_NE(top.out.find("Exit codes"), std::string::npos);
}

}  // namespace lpt::test
