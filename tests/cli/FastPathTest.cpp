// The command line's two access paths through the tool: the fast path's
// frames against stored traces, its options, its errors; and the
// reference path's write against the trace it has always given.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>

#include "CliFixture.h"
#include "chips/Catalogue.h"
#include "sim/VcdReader.h"

namespace lpt::test {

namespace {

std::string TextOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every clock phase inside the last selection of the chip that clocks (CS at
// its active level throughout), in nanoseconds: the command's own
// instruction, after the check before the command, which runs at the
// reference timing.
std::vector<uint64_t> ClockPhasesWhileSelected(const sim::VcdData& vcd, bool activeLevel) {
  const auto& cs = vcd.changes.at("CS");
  // The selection that holds the time: the index of the CS change that
  // began it, or -1 when the chip is not selected then.
  auto selectionAt = [&](uint64_t ns) {
    long began = -1;
    bool level = !activeLevel;
    for (size_t i = 0; i < cs.size() && cs[i].first <= ns; ++i) {
      level = cs[i].second;
      began = static_cast<long>(i);
    }
    return level == activeLevel ? began : -1;
  };
  std::vector<std::pair<long, uint64_t>> timed;  // selection, phase
  const auto& sck = vcd.changes.at("SCK");
  for (size_t i = 1; i < sck.size(); ++i) {
    if (sck[i - 1].first == 0) continue;  // the dump's starting values
    const long selection = selectionAt(sck[i].first);
    if (selection >= 0 && selectionAt(sck[i - 1].first) == selection) {
      timed.push_back({selection, sck[i].first - sck[i - 1].first});
    }
  }
  // The last selection that clocks (the power-down brings every line low,
  // which selects a 25xx without a clock).
  std::vector<uint64_t> phases;
  for (const auto& [selection, phase] : timed) {
    if (selection == timed.back().first) phases.push_back(phase);
  }
  return phases;
}

}  // namespace

// Short commands whose traces are stored under tests/cli/golden: one fast
// read per family (power-up, one READ, power-down at 1 us per access), and
// a reference write per family, as that path has always driven the lines.
TEST_F(CliTest, TracesMatchTheStoredOnes) {
  struct Case {
    const char* golden;
    std::vector<std::string> arguments;
    std::vector<uint8_t> chip;
  } cases[] = {
      {"fast-read-25040.vcd",
       {"read", "-c", "25040", "--offset", "0x1FE", "--length", "2", "-o", "out.bin", "--port",
        Sim("25040", ",access-ns=1000")},
       [] {
         std::vector<uint8_t> chip(512);
         for (size_t i = 0; i < chip.size(); ++i) chip[i] = static_cast<uint8_t>(i);
         return chip;
       }()},
      // A single pass is the plain read, to the last access.
      {"fast-read-25040.vcd",
       {"read", "-c", "25040", "--offset", "0x1FE", "--length", "2", "-o", "out.bin", "--port",
        Sim("25040", ",access-ns=1000"), "--passes", "1"},
       [] {
         std::vector<uint8_t> chip(512);
         for (size_t i = 0; i < chip.size(); ++i) chip[i] = static_cast<uint8_t>(i);
         return chip;
       }()},
      {"fast-read-93c46x16.vcd",
       {"read", "-c", "93C46", "--offset", "0x7C", "--length", "4", "-o", "out.bin", "--port",
        Sim("93c46", ",access-ns=1000")},
       [] {
         std::vector<uint8_t> chip(128);
         for (size_t i = 0; i < chip.size(); ++i) chip[i] = static_cast<uint8_t>(i);
         return chip;
       }()},
      {"reference-write-25010.vcd",
       {"write", "--timing", "reference", "-c", "25010", "--offset", "0x7E", "--length", "2", "-i",
        "in.bin", "--port", Sim("25010", ",access-ns=1000")},
       std::vector<uint8_t>(128, 0xFF)},
      {"reference-write-93c46x8.vcd",
       {"write", "--timing", "reference", "-c", "93C46", "--org", "8", "--offset", "0x10",
        "--length", "2", "-i", "in.bin", "--port",
        Sim("93c46", ",access-ns=1000,twc-actual-us=1000")},
       std::vector<uint8_t>(128, 0xFF)},
  };
  Allow(kMwWritePollStartBit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    MakeChip(c.chip);
    MakeFile("in.bin", {0x5A, 0xC3});
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--trace", "run.vcd"});
    const ToolRun run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_EQ(TextOf(PathOf("run.vcd")), TextOf(std::string(LPT_GOLDEN_DIR) + "/" + c.golden));
  }
}

// A chip whose cycle never ends stops the command at the first write with
// the address, exit code 2, and nothing reported as written. On the erased
// 25040 that first write is the check's marker at the half, which is named.
TEST_F(CliTest, ChipThatStaysBusyEndsTheWriteWithItsAddress) {
  struct Case {
    const char* chip;
    size_t size;
    const char* said;
  } cases[] = {{"25040", 512,
                "marker 0x00 at 0x100 to see whether the memory wraps there, and the chip still "
                "showed busy"},
               {"93C46", 128, "lpt-eeprom: chip still busy after 30 ms at 0x000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    MakeBlankChip(c.size);
    MakeFile("in.bin", Pattern(c.size));
    const ToolRun run =
        Run({"write", "-c", c.chip, "-i", "in.bin", "--port", Sim(c.chip, ",fault=never-ready")});
    EXPECT_EQ(run.exitCode, 2) << Said(run);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << Said(run);
    EXPECT_EQ(run.out.find("wrote"), std::string::npos) << Said(run);
  }
}

// What is already on the chip is skipped, and the summary says how much.
TEST_F(CliTest, SummarySaysHowMuchWasSkipped) {
  const std::vector<uint8_t> image = Pattern(512);
  std::vector<uint8_t> chip = image;
  chip[0x100] ^= 0xFF;
  MakeChip(chip);
  MakeFile("in.bin", image);
  const ToolRun run = Run({"write", "-c", "25040", "-i", "in.bin", "--port", Sim("25040")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(run.out.find(": 504 of them already held their values and were skipped"),
            std::string::npos)
      << Said(run);
  EXPECT_EQ(ChipMemory(), image);

  const ToolRun all =
      Run({"write", "-c", "25040", "-i", "in.bin", "--all", "--port", Sim("25040")});
  ASSERT_EQ(all.exitCode, 0) << Said(all);
  EXPECT_EQ(all.out.find("skipped"), std::string::npos) << Said(all);
}

// --page larger than the chip's real page: the chip rolls over within its
// own page, and the verify says so.
TEST_F(CliTest, PageLargerThanTheChipsFailsTheVerify) {
  MakeBlankChip(512);
  MakeFile("in.bin", Pattern(512));
  const ToolRun run =
      Run({"write", "-c", "25040", "-i", "in.bin", "--page", "16", "--port", Sim("25040")});
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  EXPECT_NE(run.err.find("verify failed"), std::string::npos) << Said(run);
}

// --clock-us stretches every clock phase to at least the half period asked
// for; without it a phase at 1 us per access is one access.
TEST_F(CliTest, ClockUsSlowsTheClockAsAsked) {
  struct Case {
    const char* chip;
    bool selectHigh;
  } cases[] = {{"25040", false}, {"93C46", true}};
  for (const Case& c : cases) {
    for (const char* clockUs : {"", "7"}) {
      SCOPED_TRACE(std::string(c.chip) + " --clock-us " + clockUs);
      MakeChip(Pattern(FindChip(c.chip)->sizeBytes));
      std::vector<std::string> arguments = {"read",
                                            "-c",
                                            c.chip,
                                            "--length",
                                            "4",
                                            "-o",
                                            "out.bin",
                                            "--trace",
                                            "run.vcd",
                                            "--port",
                                            Sim(c.chip, ",access-ns=1000")};
      if (*clockUs) arguments.insert(arguments.end(), {"--clock-us", clockUs});
      ASSERT_EQ(Run(arguments).exitCode, 0);
      std::ifstream in(PathOf("run.vcd"));
      const std::vector<uint64_t> phases =
          ClockPhasesWhileSelected(sim::ParseVcd(in), c.selectHigh);
      ASSERT_GT(phases.size(), 40u);
      const uint64_t asked = *clockUs ? 7000 : 1000;
      for (uint64_t phase : phases) {
        EXPECT_GE(phase, asked);
        EXPECT_LE(phase, asked + 2000) << "no more than the sample and an access on top";
      }
    }
  }
}

// The fast path's options are checked before the port is touched.
TEST_F(CliTest, FastPathOptionsAreCheckedFirst) {
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{"write", "-c", "25040", "--page", "24"}, "--page 24: expected a power of two"},
      {{"write", "-c", "25040", "--page", "1024"}, "from 1 to 512"},
      {{"write", "-c", "93C46", "--page", "16"}, "--page applies to 25-series chips"},
      {{"write", "-c", "25040", "--timing", "reference", "--all"}, "apply to --timing fast"},
      {{"read", "-c", "25040", "-o", "out.bin", "--timing", "reference", "--clock-us", "5"},
       "apply to --timing fast"},
      {{"read", "-c", "25040", "-o", "out.bin", "--timing", "slow"}, "--timing"},
      {{"read", "-c", "25040", "-o", "out.bin", "--clock-us", "0"}, "--clock-us"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const std::string& chip = c.arguments[2];
    const size_t size = FindChip(chip)->sizeBytes;
    MakeChip(Pattern(size));
    MakeFile("in.bin", std::vector<uint8_t>(size, 0));
    std::vector<std::string> arguments = c.arguments;
    if (arguments[0] == "write") arguments.insert(arguments.end(), {"-i", "in.bin"});
    arguments.insert(arguments.end(), {"--port", Sim(chip)});
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 3) << Said(run);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << Said(run);
    EXPECT_EQ(ChipMemory(), Pattern(size));
  }
}

}  // namespace lpt::test
