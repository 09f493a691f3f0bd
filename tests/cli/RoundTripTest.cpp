// Whole-chip and partial transfers through the tool, checked against the
// simulated chip's memory.
#include <gtest/gtest.h>

#include <regex>

#include "CliFixture.h"
#include "chips/Catalogue.h"

namespace lpt::test {

namespace {

// Differs between every 256-byte block, so a lost high address bit (the
// 25040's A8 in the instruction, the 93xx's top address bits) shows.
std::vector<uint8_t> Distinct(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3 + (i >> 8) * 101);
  return bytes;
}

// A part and organisation on one of the two paths: the reference path on a
// socket whose accesses cost nothing, the fast path at the port costs of a
// fast card, a legacy port and a slow adapter.
struct ChipCase {
  const char* chip;
  const char* org;    // nullptr for a 25xx
  uint64_t fastAtNs;  // 0: --timing reference
};

void PrintTo(const ChipCase& part, std::ostream* out) {
  *out << part.chip << (part.org ? std::string(" --org ") + part.org : "")
       << (part.fastAtNs ? " fast at " + std::to_string(part.fastAtNs) + " ns" : " reference");
}

std::string ChipCaseName(const ::testing::TestParamInfo<ChipCase>& info) {
  return std::string(info.param.chip) + (info.param.org ? std::string("x") + info.param.org : "") +
         (info.param.fastAtNs ? "_fast_at_" + std::to_string(info.param.fastAtNs) + "ns"
                              : "_reference");
}

std::vector<ChipCase> EveryChip() {
  std::vector<ChipCase> parts;
  for (const ChipInfo& chip : kCatalogue) {
    const char* name = chip.name.data();
    std::vector<const char*> orgs{nullptr};
    if (chip.family == ChipFamily::Microwire93) {
      orgs.clear();
      if (HasWordBits(chip, 16)) orgs.push_back("16");
      if (HasWordBits(chip, 8)) orgs.push_back("8");
    }
    for (const char* org : orgs) {
      for (uint64_t ns : {0, 100, 1000, 2000}) parts.push_back({name, org, ns});
    }
  }
  return parts;
}

class EveryChipTest : public CliTest, public ::testing::WithParamInterface<ChipCase> {
 protected:
  // The fast path's chip takes a fifth of its write-cycle maximum, so that
  // its polls end early; the reference path waits out the maximum anyway.
  std::vector<std::string> With(std::vector<std::string> arguments) const {
    const ChipCase& c = GetParam();
    const std::string socket =
        c.fastAtNs ? ",access-ns=" + std::to_string(c.fastAtNs) + ",twc-actual-us=1200" : "";
    arguments.insert(arguments.end(), {"-c", c.chip, "--port", Sim(c.chip, socket)});
    if (c.org) arguments.insert(arguments.end(), {"--org", c.org});
    if (!c.fastAtNs) arguments.insert(arguments.end(), {"--timing", "reference"});
    return arguments;
  }
};

}  // namespace

TEST_P(EveryChipTest, WriteThenReadGivesTheImageBack) {
  const size_t size = FindChip(GetParam().chip)->sizeBytes;
  const std::vector<uint8_t> image = Distinct(size);
  MakeFile("in.bin", image);
  MakeBlankChip(size);
  const bool reference = GetParam().fastAtNs == 0;
  if (reference) Allow(kMwWritePollStartBit);

  const ToolRun write = Run(With({"write", "-i", "in.bin"}));
  ASSERT_EQ(write.exitCode, 0) << Said(write);
  // A reference 93xx write is one MwWrite per word, each meeting the
  // finding once; the fast path keeps every rule (Run checks that).
  const size_t words = !GetParam().org ? 0 : std::string(GetParam().org) == "16" ? size / 2 : size;
  EXPECT_EQ(ViolationCount(write.err), reference ? words : 0) << Said(write);
  // The image file is the chip's memory in the tool's byte order (16-bit
  // words low byte first), so the chip now holds the file as it stands.
  EXPECT_EQ(ChipMemory(), image);

  const ToolRun read = Run(With({"read", "-o", "out.bin"}));
  ASSERT_EQ(read.exitCode, 0) << Said(read);
  EXPECT_EQ(FileBytes("out.bin"), image);
  EXPECT_EQ(Run(With({"verify", "-i", "in.bin"})).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryChipTest, ::testing::ValuesIn(EveryChip()), ChipCaseName);

TEST_F(CliTest, BigEndianWordOrderSwapsTheBytesOfEachWordInTheFile) {
  const std::vector<uint8_t> file = Distinct(512);
  MakeFile("be.bin", file);
  MakeBlankChip(512);
  Allow(kMwWritePollStartBit);
  ASSERT_EQ(
      Run({"write", "-c", "93C66", "--word-order", "be", "-i", "be.bin", "--port", Sim("93c66")})
          .exitCode,
      0);
  EXPECT_EQ(ChipMemory(), Swapped(file));

  ASSERT_EQ(Run({"read", "-c", "93C66", "-o", "le.bin", "--port", Sim("93c66")}).exitCode, 0);
  EXPECT_EQ(FileBytes("le.bin"), Swapped(file));
  ASSERT_EQ(
      Run({"read", "-c", "93C66", "--word-order", "be", "-o", "again.bin", "--port", Sim("93c66")})
          .exitCode,
      0);
  EXPECT_EQ(FileBytes("again.bin"), file);
}

TEST_F(CliTest, WordOrderDoesNotApplyToByteWideImages) {
  const std::vector<uint8_t> file = Distinct(512);
  MakeFile("in.bin", file);
  MakeBlankChip(512);
  Allow(kMwWritePollStartBit);
  ASSERT_EQ(Run({"write", "-c", "93C66", "--org", "8", "--word-order", "be", "-i", "in.bin",
                 "--port", Sim("93c66")})
                .exitCode,
            0);
  EXPECT_EQ(ChipMemory(), file);
}

TEST_F(CliTest, IntelHexRoundTrip) {
  const std::vector<uint8_t> memory = Distinct(512);
  MakeChip(memory);
  ASSERT_EQ(Run({"read", "-c", "25040", "-o", "chip.hex", "--port", Sim("25040")}).exitCode, 0);
  const std::vector<uint8_t> hex = FileBytes("chip.hex");
  const std::string text(hex.begin(), hex.end());
  // 16 data bytes from address 0: 03 0A 11 ...; the sum of a record is 0.
  EXPECT_EQ(text.substr(0, 45), ":10000000030A11181F262D343B424950575E656C78\r\n");
  EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");

  MakeBlankChip(512);
  const ToolRun write = Run({"write", "-c", "25040", "-i", "chip.hex", "--port", Sim("25040")});
  ASSERT_EQ(write.exitCode, 0) << Said(write);
  EXPECT_EQ(ChipMemory(), memory);
  // --format wins over the extension.
  ASSERT_EQ(Run({"read", "-c", "25040", "--format", "bin", "-o", "raw.hex", "--port", Sim("25040")})
                .exitCode,
            0);
  EXPECT_EQ(FileBytes("raw.hex"), memory);
}

TEST_F(CliTest, OffsetAndLengthTouchOnlyTheirRange) {
  const std::vector<uint8_t> memory = Distinct(512);
  MakeChip(memory);
  const ToolRun read = Run({"read", "-c", "25040", "--offset", "0xF8", "--length", "16", "-o",
                            "part.bin", "--port", Sim("25040")});
  ASSERT_EQ(read.exitCode, 0) << Said(read);
  EXPECT_EQ(FileBytes("part.bin"),
            std::vector<uint8_t>(memory.begin() + 0xF8, memory.begin() + 0x108));

  // Across the 25040's 256-byte boundary, where the instruction carries A8.
  const std::vector<uint8_t> patch(16, 0x5A);
  MakeFile("patch.bin", patch);
  ASSERT_EQ(Run({"write", "-c", "25040", "--offset", "0xF8", "-i", "patch.bin", "--length", "16",
                 "--port", Sim("25040")})
                .exitCode,
            0);
  std::vector<uint8_t> expected = memory;
  std::fill(expected.begin() + 0xF8, expected.begin() + 0x108, 0x5A);
  EXPECT_EQ(ChipMemory(), expected);
}

TEST_F(CliTest, EraseAndFillReachEveryWord) {
  struct Case {
    const char* chip;
    std::vector<std::string> command;
    std::vector<uint8_t> word;  // what every word holds afterwards, in chip order
  };
  const std::vector<Case> cases = {
      {"25020", {"erase"}, {0xFF}},
      {"25040", {"fill", "--value", "A5"}, {0xA5}},
      {"93C46", {"erase"}, {0xFF, 0xFF}},
      {"93C66", {"fill", "--value", "0x1234"}, {0x34, 0x12}},
      {"93C86", {"fill", "--value", "55", "--org", "8"}, {0x55}},
      // The fixed-organisation parts take their own width without --org.
      {"93C46A", {"fill", "--value", "A5"}, {0xA5}},
      {"93C76B", {"fill", "--value", "0xBEEF"}, {0xEF, 0xBE}},
      {"25128", {"fill", "--value", "3C"}, {0x3C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip + (" " + c.command.front()));
    const size_t size = FindChip(c.chip)->sizeBytes;
    MakeChip(Distinct(size));
    std::vector<std::string> arguments = c.command;
    arguments.insert(arguments.end(), {"-c", c.chip, "--port", Sim(c.chip)});
    const ToolRun run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << Said(run);
    // The summary says how long it took, as every chip command's does.
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\(\d+\.\d s\))"))) << run.out;
    const std::vector<uint8_t> memory = ChipMemory();
    ASSERT_EQ(memory.size(), size);
    for (size_t i = 0; i < size; ++i) {
      ASSERT_EQ(memory[i], c.word[i % c.word.size()]) << "byte " << i;
    }
  }
}

TEST_F(CliTest, PortComesFromTheEnvironmentUnlessGiven) {
  MakeChip(Distinct(512));
  const std::map<std::string, std::string> stuck = {
      {"LPT_EEPROM_PORT", "sim:stuck-low,time=virtual"}};
  ASSERT_EQ(Run({"read", "-c", "25040", "-o", "env.bin", "--force"}, stuck).exitCode, 0);
  EXPECT_EQ(FileBytes("env.bin"), std::vector<uint8_t>(512, 0x00));
  ASSERT_EQ(Run({"read", "-c", "25040", "-o", "opt.bin", "--port", Sim("25040")}, stuck).exitCode,
            0);
  EXPECT_EQ(FileBytes("opt.bin"), Distinct(512));
}

TEST_F(CliTest, OtherNumbersOfAPartWorkAsItsOwn) {
  struct Case {
    const char* chip;  // for -c and for the simulated socket
    size_t size;
  };
  const Case cases[] = {{"95640", 8192}, {"95040", 512}, {"93c56c", 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    MakeChip(Distinct(c.size));
    const ToolRun read = Run({"read", "-c", c.chip, "-o", "out.bin", "--port", Sim(c.chip)});
    ASSERT_EQ(read.exitCode, 0) << Said(read);
    EXPECT_EQ(FileBytes("out.bin"), Distinct(c.size));
  }
  const ToolRun chips = Run({"chips"});
  for (const char* row : {"25640  95640", "93C56  93C56C"}) {
    EXPECT_NE(chips.out.find(row), std::string::npos) << row << "\n" << chips.out;
  }
}

TEST_F(CliTest, SimWithoutAChipSimulatesTheNamedOne) {
  for (const char* chip : {"93C46", "25640", "93C66B"}) {
    SCOPED_TRACE(chip);
    const size_t size = FindChip(chip)->sizeBytes;
    MakeChip(Distinct(size));
    const ToolRun run =
        Run({"read", "-c", chip, "-o", "out.bin", "--port", "sim:time=virtual,image=chip.img"});
    ASSERT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_EQ(FileBytes("out.bin"), Distinct(size));
  }
}

}  // namespace lpt::test
