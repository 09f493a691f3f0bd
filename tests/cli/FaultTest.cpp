// Chips and ports that misbehave: the tool finishes, says what went wrong,
// exits with the documented code and never leaves a half-written file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CliFixture.h"
#include "sim/VcdReader.h"

namespace lpt::test {

TEST_F(CliTest, VerifyReportsTheFirstDifferenceAndTheCount) {
  const std::vector<uint8_t> memory = Pattern(512);
  MakeChip(memory);
  std::vector<uint8_t> file = memory;
  file[0x123] ^= 0xFF;
  file[0x1F0] ^= 0x01;
  MakeFile("in.bin", file);
  const ToolRun run = Run({"verify", "-c", "25040", "-i", "in.bin", "--port", Sim("25040")});
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  EXPECT_NE(run.err.find("2 of 512"), std::string::npos) << Said(run);
  EXPECT_NE(run.err.find("0x123"), std::string::npos) << Said(run);
  char values[64];
  std::snprintf(values, sizeof values, "expected 0x%02X, read 0x%02X", file[0x123], memory[0x123]);
  EXPECT_NE(run.err.find(values), std::string::npos) << Said(run);
}

// Beyond the bytes, which bits differ and how: a bit that reads 1 in every
// byte that should hold 0 there is stuck at 1 (a data line held up), the
// mirror stuck at 0, anything else random; a bit wrong in one byte alone
// names it.
TEST_F(CliTest, VerifyTellsWhichBitsDifferAndHow) {
  const std::vector<uint8_t> file = Pattern(512);
  struct Case {
    const char* name;
    std::vector<uint8_t> chip;
    std::string port;
    std::vector<const char*> says;
  };
  std::vector<uint8_t> up = file, down = file, noisy = file;
  for (uint8_t& byte : up) byte |= 0x01;
  for (uint8_t& byte : down) byte &= 0x7F;
  noisy[0x020] ^= 0x20;
  noisy[0x025] ^= 0x20;
  noisy[0x1F3] ^= 0x24;
  const Case cases[] = {
      {"stuck at 1", up, "", {"; bit 0 stuck at 1 (every byte that should hold 0 there read 1)"}},
      {"stuck at 0", down, "", {"; bit 7 stuck at 0 (every byte that should hold 1 there read 0)"}},
      {"random",
       noisy,
       "",
       {"bit 2 only at 0x1F3: read 1", "bit 5 random: wrong in 3 bytes (1 read 1, 2 read 0)"}},
      {"one cell", file, ",fault=bad-bit,bad-addr=0x10,bad-bit=3", {"bit 3 only at 0x010: read 1"}},
  };
  MakeFile("in.bin", file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeChip(c.chip);
    const ToolRun run =
        Run({"verify", "-c", "25040", "-i", "in.bin", "--port", Sim("25040", c.port)});
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    for (const char* part : c.says) EXPECT_NE(run.err.find(part), std::string::npos) << Said(run);
  }
}

TEST_F(CliTest, WritesThatDoNotTakeFailVerify) {
  struct Case {
    const char* chip;
    const char* port;
    size_t size;
  };
  // Both families: the instructions decode, the cycles run, nothing changes.
  const std::vector<Case> cases = {
      {"25040", ",fault=writes-ignored", 512},
      {"93C66", ",fault=writes-ignored", 512},
  };
  Allow(kMwWritePollStartBit);  // the 93C66's cycles still run
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    MakeBlankChip(c.size);
    MakeFile("in.bin", Pattern(c.size));
    const ToolRun run = Run({"write", "-c", c.chip, "-i", "in.bin", "--port", Sim(c.chip, c.port)});
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.err.find("verify failed"), std::string::npos) << Said(run);
    // An erased chip that took nothing reads 1 wherever a 0 was written.
    EXPECT_NE(run.err.find("bits 0, 1, 2, 3, 4, 5, 6, 7 stuck at 1"), std::string::npos)
        << Said(run);
    EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(c.size, 0xFF));
  }
}

TEST_F(CliTest, WriteClearsBlockProtectionFirst) {
  MakeBlankChip(512);
  MakeFile("in.bin", Pattern(512));
  const ToolRun run =
      Run({"write", "-c", "25040", "-i", "in.bin", "--port", Sim("25040", ",bp=3")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_EQ(ChipMemory(), Pattern(512));
}

// A data-out held low stops every command before it reads or writes; with
// --force a read goes on, and says that the zeros may not be the chip's.
TEST_F(CliTest, StuckLowOutputStopsEveryCommandUnlessForced) {
  const std::string stuck = "sim:stuck-low,time=virtual";
  MakeFile("in.bin", Pattern(512));
  const std::vector<std::vector<std::string>> commands = {{"read", "-o", "out.bin"},
                                                          {"write", "-i", "in.bin"},
                                                          {"verify", "-i", "in.bin"},
                                                          {"status"},
                                                          {"erase"},
                                                          {"fill", "--value", "5A"}};
  for (std::vector<std::string> arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    arguments.insert(arguments.end(), {"-c", "25040", "--port", stuck});
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 5) << Said(run);
    EXPECT_NE(run.err.find("data-out stuck low"), std::string::npos) << Said(run);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"in.bin"})) << "a read left a file";

  const ToolRun forced = Run({"read", "-c", "25040", "-o", "out.bin", "--force", "--port", stuck});
  ASSERT_EQ(forced.exitCode, 0) << Said(forced);
  EXPECT_EQ(FileBytes("out.bin"), std::vector<uint8_t>(512, 0x00));
  EXPECT_NE(
      forced.err.find("lpt-eeprom: warning: going on regardless, as asked: data-out stuck low"),
      std::string::npos)
      << Said(forced);
  EXPECT_NE(forced.err.find("read 0x00"), std::string::npos) << Said(forced);
}

// On the reference path a word write's ready poll clocks with data-in
// high, which the chip takes as a new start bit, so only the read-back can
// tell. (Erase and fill stop at their ERAL: see NoChipTest; the fast path
// stops at the first word: see FastPathTest.)
TEST_F(CliTest, NeverReadyMicrowireChipEndsAWriteInAVerifyFailure) {
  Allow(kNeverReadyChipStaysBusy);
  MakeChip(Pattern(128));
  MakeFile("in.bin", std::vector<uint8_t>(128, 0x00));
  const ToolRun run = Run({"write", "-c", "93C46", "-i", "in.bin", "--timing", "reference",
                           "--port", Sim("93c46", ",fault=never-ready")});
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  EXPECT_NE(run.err.find("verify failed"), std::string::npos) << Said(run);
  EXPECT_EQ(ViolatedRules(run.err), std::vector<std::string>{RuleOf(kNeverReadyChipStaysBusy)})
      << Said(run);
}

TEST_F(CliTest, PortFailingMidReadLeavesNoFile) {
  MakeChip(Pattern(512));
  // Power-up takes a handful of accesses, a byte read 24, the whole read
  // about 13000.
  for (const char* failAfter : {"2000", "8000"}) {
    SCOPED_TRACE(failAfter);
    const ToolRun run = Run({"read", "-c", "25040", "-o", "out.bin", "--port",
                             Sim("25040", std::string(",fail-after=") + failAfter)});
    EXPECT_NE(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.err.find("fail-after"), std::string::npos) << Said(run);
    // The failure itself comes first, then whatever powering down ran into.
    EXPECT_EQ(run.err.rfind("lpt-eeprom: the port failed", 0), 0u) << Said(run);
    EXPECT_EQ(Names(), std::vector<std::string>{kChipImage}) << "a partial or temporary file";
    EXPECT_EQ(ChipMemory(), Pattern(512));
  }
}

TEST_F(CliTest, TraceShowsTheSocketPoweredDownInOrder) {
  MakeChip(Pattern(512));
  ASSERT_EQ(
      Run({"read", "-c", "25040", "-o", "out.bin", "--trace", "read.vcd", "--port", Sim("25040")})
          .exitCode,
      0);
  std::ifstream in(PathOf("read.vcd"));
  const sim::VcdData vcd = sim::ParseVcd(in);
  const auto& vcc = vcd.changes.at("VCC");
  ASSERT_GE(vcc.size(), 2u);
  EXPECT_TRUE(vcc[vcc.size() - 2].second);
  EXPECT_FALSE(vcc.back().second) << "the supply is off at the end";
  const uint64_t off = vcc.back().first;
  // Every input line was low before the supply went off, and stayed so.
  for (const char* line : {"CS", "SCK", "SI", "AUX"}) {
    SCOPED_TRACE(line);
    const auto& changes = vcd.changes.at(line);
    ASSERT_FALSE(changes.empty());
    EXPECT_FALSE(changes.back().second);
    EXPECT_LT(changes.back().first, off);
  }
}

TEST_F(CliTest, TraceMarksEveryTimingViolationTheSummaryCounts) {
  // The 93xx write meets the reference path's known finding once per word.
  Allow(kMwWritePollStartBit);
  MakeBlankChip(128);
  MakeFile("in.bin", Pattern(128));
  const ToolRun run = Run({"write", "-c", "93C46", "-i", "in.bin", "--timing", "reference",
                           "--trace", "write.vcd", "--port", Sim("93c46")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_EQ(ViolationCount(run.err), 64u) << Said(run);
  EXPECT_EQ(ViolatedRules(run.err), std::vector<std::string>{RuleOf(kMwWritePollStartBit)});

  std::ifstream in(PathOf("write.vcd"));
  const sim::VcdData vcd = sim::ParseVcd(in);
  const auto& marks = vcd.changes.at("violation");
  const auto rises = std::count_if(marks.begin(), marks.end(), [](auto& c) { return c.second; });
  EXPECT_EQ(rises, 64);

  // A run that keeps every rule writes no such wire.
  ASSERT_EQ(
      Run({"read", "-c", "93C46", "-o", "out.bin", "--trace", "read.vcd", "--port", Sim("93c46")})
          .exitCode,
      0);
  std::ifstream clean(PathOf("read.vcd"));
  EXPECT_EQ(sim::ParseVcd(clean).changes.count("violation"), 0u);
}

}  // namespace lpt::test
