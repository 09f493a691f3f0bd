// --adapter, LPT_EEPROM_ADAPTER, the adapters list and the self-test,
// through the tool as a person runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CliFixture.h"

namespace lpt::test {

namespace {

// What the tool printed, with Windows' line ends as \n.
std::string Out(const ToolRun& run) {
  std::string text = run.out;
  // Checks that span several lines need this; a search within one line can use run.out as it is.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

}  // namespace

// Writes with the adapter given as an option, then reads the same chip with the adapter named by
// the environment, so the image has to survive a change of cable between two runs.
TEST_F(CliTest, AChipCommandRunsOnTheAdapterItIsGivenOrTheEnvironmentNames) {
  const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> bytes(512);
    // The cast wraps at 256: index 20 gives 261, stored as 5. Neighbouring bytes differ, so a
    // shifted read shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    return bytes;
  }();
  MakeFile("in.bin", image);
  MakeBlankChip(512);
  ToolRun run = Run({"write", "-c", "25040", "-i", "in.bin", "--adapter", "stk200", "--port",
                     Sim("25040"), "-v"});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(run.err.find("Adapter: stk200 (built in)"), std::string::npos) << Said(run);
  EXPECT_EQ(ChipMemory(), image);
  // The simulated cable follows the command's adapter: a socket named with
  // another one reads nothing the command understands.
  run = Run({"read", "-c", "25040", "-o", "out.bin", "--port", Sim("25040")},
            {{"LPT_EEPROM_ADAPTER", "dlc5"}});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_EQ(FileBytes("out.bin"), image);
  // The port's own adapter key overrides the match: the simulated cable is wired as dt006 while
  // the command drives dlc5. The read has to fail with 5, not the 3 that a refused adapter gives.
  run = Run({"read", "-c", "25040", "-o", "out.bin", "--port", Sim("25040", ",adapter=dt006")},
            {{"LPT_EEPROM_ADAPTER", "dlc5"}});
  EXPECT_EQ(run.exitCode, 5) << Said(run);
}

// The I2C adapter: SCL and SDA on the data register, SDA read back on a
// status bit of its own; the simulated chip sits on those lines.
TEST_F(CliTest, A24SeriesPartRoundTripsOnTheI2cAdapter) {
  std::vector<uint8_t> image(256);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 29 + 7);
  MakeFile("in.bin", image);
  MakeBlankChip(256);
  ToolRun run = Run({"write", "-c", "24C02", "-i", "in.bin", "--adapter", "i2c", "--port",
                     Sim("24c02", ",access-ns=1000")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  // Checked besides the exit code, so that a run which succeeds but reports a timing violation
  // still fails the test.
  EXPECT_EQ(run.err.find("timing violation"), std::string::npos) << Said(run);
  EXPECT_EQ(ChipMemory(), image);
  run = Run({"read", "-c", "24C02", "-o", "out.bin", "--adapter", "i2c", "--port",
             Sim("24c02", ",access-ns=1000")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_EQ(run.err.find("timing violation"), std::string::npos) << Said(run);
  EXPECT_EQ(FileBytes("out.bin"), image);
}

TEST_F(CliTest, ABadAdapterIsRefusedBeforeThePortIsTouched) {
  const std::string profile = "select = D7\nclock = D4\ndata-in = D7\ndata-out = S6\n";
  MakeFile("two.adapter", std::vector<uint8_t>(profile.begin(), profile.end()));
  MakeBlankChip(512);
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"read", "-c", "25040", "-o", "out.bin", "--adapter", "nope"},
       "--adapter nope: no such built-in adapter (socket, stk200"},
      {{"detect", "--adapter", "two.adapter"},
       "adapter two.adapter:3: D7 is already select (line 1); one bit carries one signal"},
      {{"adapters", "two.adapter"}, "adapter two.adapter:3: D7 is already select (line 1)"},
      {{"selftest", "--adapter", "nope"}, "--adapter nope:"},
      // A part the adapter has no lines for.
      {{"read", "-c", "24C02", "-o", "out.bin", "--adapter", "stk200"},
       "the 24C02 is a 24-series (two-wire) part, and the adapter stk200 has no two-wire lines"},
      {{"read", "-c", "25040", "-o", "out.bin", "--adapter", "i2c"},
       "the 25040 needs select, clock, data-in and data-out, and the adapter i2c has only "
       "two-wire lines"},
  };
  // Each row has to exit with 3 and say its text on stderr. The texts are searched for as
  // substrings, so a row may stop in the middle of a message.
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--port", Sim("25040")});
    // The adapters command is run without a port: its two arguments grow to four by the insert and
    // are cut back to two here.
    if (c.arguments.front() == "adapters") arguments.resize(c.arguments.size());
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 3) << Said(run);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << Said(run);
    // The rows share one folder, so a file left by an earlier row would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.bin")));
  }
}

TEST_F(CliTest, AdaptersListsEveryBuiltInWithItsLines) {
  const ToolRun run = Run({"adapters"});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  for (const char* name : {"socket ", "stk200 ", "dt006 ", "byteblaster ", "dlc5 ", "wiggler ",
                           "spipgm ", "dapa ", "i2c "}) {
    // The newline put in front lets the first line of the list match like the others. With the
    // space that ends each name, only a whole name at the start of a line counts.
    EXPECT_NE(("\n" + run.out).find(std::string("\n") + name), std::string::npos) << name << "\n"
                                                                                  << run.out;
  }
  // rfind from position 0 can match only at the start, so this asserts that the list begins with
  // the socket and its select line.
  EXPECT_EQ(Out(run).rfind("socket       the socket: supply from the data lines, WP/ORG on "
                           "nStrobe (default)\n  select:   C3 (pin 17)\n",
                           0),
            0u)
      << run.out;
}

// Covers a clean loopback, one with faults put in, the bare "sim" port and an adapter that reads
// its own lines back. A fault found exits with 1, a pass with 0.
TEST_F(CliTest, SelfTestPassesOnTheLoopbackAndNamesAFault) {
  ToolRun run = Run({"selftest", "--adapter", "dt006", "--port", "sim:loopback,time=virtual"});
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(Out(run).find("data-out follows data-in\nself-test passed\n"), std::string::npos)
      << Said(run);
  run = Run({"selftest", "--adapter", "dt006", "--guided", "--yes", "--port",
             "sim:loopback,time=virtual,invert=data-out,bridge=clock"});
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  // The jumper instruction is looked for on stderr and the fault on stdout, so the findings stay
  // apart from the prompts.
  EXPECT_NE(run.err.find("bridge pin 5 to pin 11, then press Enter"), std::string::npos)
      << Said(run);
  EXPECT_NE(run.out.find("FAULT:"), std::string::npos) << Said(run);
  // "sim" alone is the loopback socket.
  run = Run({"selftest", "--port", "sim"});
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  // The I2C adapter reads SDA and SCL back itself: no jumper, no chip.
  run = Run({"selftest", "--adapter", "i2c", "--port", "sim:empty,time=virtual"});
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(Out(run).find("its read-back (S5, pin 12) follows"), std::string::npos) << Said(run);
}

}  // namespace lpt::test
