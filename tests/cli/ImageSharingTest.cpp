// The simulated chip's image file between runs: a run that leaves the chip
// as it found it leaves the file alone, and runs at the same time on one
// image never undo each other's writes: a second one is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "CliFixture.h"

namespace lpt::test {

namespace {

namespace fs = std::filesystem;

// One Intel HEX data record of 16 bytes of value at address, and the end.
std::string SixteenBytesAt(uint32_t address, uint8_t value) {
  char line[64];
  std::snprintf(line, sizeof line, ":10%04X00", address);
  std::string text = line;
  uint8_t sum = static_cast<uint8_t>(0x10 + (address >> 8) + (address & 0xFF));
  for (int i = 0; i < 16; ++i) {
    std::snprintf(line, sizeof line, "%02X", value);
    text += line;
    sum = static_cast<uint8_t>(sum + value);
  }
  std::snprintf(line, sizeof line, "%02X\n", static_cast<uint8_t>(0x100 - sum));
  return text + line + ":00000001FF\n";
}

// A simulated chip on an image that does not exist yet starts erased, and
// the file is made at the chip's size at once; one of another size stays
// refused, untouched.
TEST_F(CliTest, AMissingImageIsMadeErasedAtTheChipsSize) {
  const ToolRun read = Run({"read", "-c", "93C46", "-o", "out.bin", "--port", Sim("93C46")});
  ASSERT_EQ(read.exitCode, 0) << Said(read);
  EXPECT_NE(read.err.find("lpt-eeprom: sim: image " + std::string(kChipImage) +
                          " did not exist; made it erased"),
            std::string::npos)
      << Said(read);
  EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(128, 0xFF));
  EXPECT_EQ(FileBytes("out.bin"), std::vector<uint8_t>(128, 0xFF));
  const ToolRun again = Run({"read", "-c", "93C46", "-o", "out.bin", "--port", Sim("93C46")});
  EXPECT_EQ(again.err.find("did not exist"), std::string::npos) << Said(again);

  MakeFile("small.img", std::vector<uint8_t>(100, 0x12));
  const ToolRun small = Run({"read", "-c", "93C46", "-o", "small.bin", "--port",
                             "sim:93C46,time=virtual,image=small.img"});
  EXPECT_EQ(small.exitCode, 3) << Said(small);
  EXPECT_NE(small.err.find("holds 100 bytes"), std::string::npos) << Said(small);
  EXPECT_EQ(FileBytes("small.img"), std::vector<uint8_t>(100, 0x12));
}

// Every chip command's help names image=, and so the man page, which is
// made of the commands' help.
TEST_F(CliTest, EveryChipCommandsHelpNamesTheImageKey) {
  for (const char* command : {"read", "write", "verify", "erase", "fill", "status", "detect"}) {
    SCOPED_TRACE(command);
    const ToolRun run = Run({command, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("image=FILE"), std::string::npos) << run.out;
  }
}

TEST_F(CliTest, ARunThatChangesNothingLeavesTheImageFileAlone) {
  MakeChip(Pattern(512));
  MakeFile("same.bin", Pattern(512));
  const fs::file_time_type longAgo =
      fs::last_write_time(PathOf(kChipImage)) - std::chrono::hours(24 * 365);
  fs::last_write_time(PathOf(kChipImage), longAgo);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"read", "-c", "25040", "-o", "out.bin"},
        std::vector<std::string>{"verify", "-c", "25040", "-i", "same.bin"},
        std::vector<std::string>{"status", "-c", "25040"}}) {
    SCOPED_TRACE(command.front());
    std::vector<std::string> arguments = command;
    arguments.insert(arguments.end(), {"--port", Sim("25040")});
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_EQ(ChipMemory(), Pattern(512));
    EXPECT_EQ(fs::last_write_time(PathOf(kChipImage)), longAgo);
  }
}

// Each run writes its own 16 bytes, so a run that stored what it loaded
// would undo the others. In real time each run holds the image for the
// power pauses at least (0.8 s), so runs started together overlap.
TEST_F(CliTest, RunsSharingOneImageAtOnceAreRefusedNotLost) {
  constexpr int kRuns = 4;
  MakeBlankChip(512);
  std::vector<std::vector<std::string>> commands;
  for (int i = 0; i < kRuns; ++i) {
    const std::string name = "part" + std::to_string(i) + ".hex";
    const std::string text = SixteenBytesAt(static_cast<uint32_t>(16 * i), static_cast<uint8_t>(i));
    MakeFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    commands.push_back({"write", "-c", "25040", "-i", name, "--port",
                        std::string("sim:25040,image=") + kChipImage});
  }
  const std::vector<ToolRun> runs = RunToolsTogether(commands, folder_.string());

  const std::vector<uint8_t> chip = ChipMemory();
  ASSERT_EQ(chip.size(), 512u);
  int written = 0, refused = 0;
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    const ToolRun& run = runs[static_cast<size_t>(i)];
    const std::vector<uint8_t> part(chip.begin() + 16 * i, chip.begin() + 16 * (i + 1));
    if (run.exitCode == 0) {
      ++written;
      EXPECT_EQ(part, std::vector<uint8_t>(16, static_cast<uint8_t>(i))) << "a write was lost";
    } else {
      ++refused;
      EXPECT_EQ(run.exitCode, 3) << Said(run);
      EXPECT_NE(run.err.find(std::string("\"") + kChipImage + "\" is in use"), std::string::npos)
          << Said(run);
      EXPECT_EQ(part, std::vector<uint8_t>(16, 0xFF)) << "a refused run wrote";
    }
  }
  EXPECT_GE(written, 1);
  EXPECT_GE(refused, 1) << "the runs did not overlap";
  EXPECT_EQ(Names().size(), static_cast<size_t>(kRuns) + 1) << "files left behind";
}

}  // namespace
}  // namespace lpt::test
