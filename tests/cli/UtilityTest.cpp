// The dump utilities: the byte table and a dump as source text, and the
// merge of two dumps.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "CliFixture.h"

namespace lpt::test {

namespace {

// Splits at each newline and drops one trailing carriage return, so CR LF and LF output compare
// alike. A final newline adds no empty last line, while blank lines in between are kept and count
// towards the size the tests check.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST_F(CliTest, TableHoldsEveryByteOnceInSixteenLines) {
  const ToolRun run = Run({"table"});
  ASSERT_EQ(run.exitCode, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 16u);
  std::set<std::string> entries;
  for (size_t row = 0; row < lines.size(); ++row) {
    // Sixteen entries of five characters, such as " $1F,", make 80. The exact size also keeps
    // every substr and index below inside the line.
    ASSERT_EQ(lines[row].size(), 80u) << lines[row];
    for (size_t column = 0; column < 16; ++column) {
      const std::string entry = lines[row].substr(column * 5, 5);
      ASSERT_EQ(entry.substr(0, 2), " $");
      ASSERT_EQ(entry[4], ',');
      entries.insert(entry.substr(2, 2));
      // A column's entries share their second digit with the first row's.
      EXPECT_EQ(entry[3], lines[0][column * 5 + 3]);
    }
  }
  // The loops insert 16 x 16 = 256 entries and the set drops duplicates, so a size of 256 means
  // that no entry repeats.
  EXPECT_EQ(entries.size(), 256u);
}

TEST_F(CliTest, ShowListsTheBytesOfADump) {
  std::vector<uint8_t> dump(256, 0xEE);
  dump[0] = 0x00;
  dump[1] = 0x1F;
  dump[2] = 0xA0;
  MakeFile("data.bin", dump);
  // With as many columns as bytes, all 18 entries share one line: 18 x 5 = 90 characters.
  const ToolRun first = Run({"show", "data.bin", "--length", "18", "--columns", "18"});
  ASSERT_EQ(first.exitCode, 0);
  const std::vector<std::string> lines = Lines(first.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 90u);
  EXPECT_EQ(lines[0].substr(0, 15), " $00, $1F, $A0,");

  // Without options the whole file is shown, and 256 bytes in 16 lines means 16 to a line.
  const ToolRun all = Run({"show", "data.bin"});
  ASSERT_EQ(all.exitCode, 0);
  EXPECT_EQ(Lines(all.out).size(), 16u);
  // 250 + 7 = 257 runs one byte past the 256-byte file. That gives exit code 3, while a file that
  // does not exist gives 4.
  EXPECT_EQ(Run({"show", "data.bin", "--offset", "250", "--length", "7"}).exitCode, 3);
  EXPECT_EQ(Run({"show", "missing.bin"}).exitCode, 4);
}

TEST_F(CliTest, MergeTakesTheStartOfOneDumpAndTheRestOfTheOther) {
  MakeFile("uncoded8.bin", std::vector<uint8_t>(256, 0x08));
  MakeFile("uncoded.bin", std::vector<uint8_t>(256, 0x55));
  ASSERT_EQ(Run({"merge", "uncoded8.bin", "uncoded.bin", "-o", "modif3.bin"}).exitCode, 0);
  // Without --split the first 32 bytes (0 to 31) come from the first file and the rest from the
  // second, each byte keeping its own offset.
  std::vector<uint8_t> expected(256, 0x55);
  std::fill(expected.begin(), expected.begin() + 32, 0x08);
  EXPECT_EQ(FileBytes("modif3.bin"), expected);

  ASSERT_EQ(
      Run({"merge", "uncoded8.bin", "uncoded.bin", "-o", "split.bin", "--split", "200"}).exitCode,
      0);
  // The split is the first offset taken from the second file: with 200, byte 199 is still 0x08 and
  // byte 200 is already 0x55.
  EXPECT_EQ(FileBytes("split.bin")[199], 0x08);
  EXPECT_EQ(FileBytes("split.bin")[200], 0x55);

  // A second file of 100 bytes is refused against one of 256. The message has to give that size,
  // and no output file may remain.
  MakeFile("short.bin", std::vector<uint8_t>(100, 0x00));
  const ToolRun run = Run({"merge", "uncoded8.bin", "short.bin", "-o", "bad.bin"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.err.find("100"), std::string::npos) << Said(run);
  EXPECT_FALSE(std::filesystem::exists(PathOf("bad.bin")));
}

TEST_F(CliTest, ChipsListsTheCatalogueAndInfoReportsTheStartUp) {
  const ToolRun chips = Run({"chips"});
  ASSERT_EQ(chips.exitCode, 0);
  for (const char* name : {"25010", "25040", "93C46", "93C86"}) {
    EXPECT_NE(chips.out.find(name), std::string::npos) << name;
  }
  // The ten two-wire parts, each with the numbers it is also sold under.
  for (const char* row : {"24C01  24 I2C           128  1 (7 bits used)", "24LC01, 24AA01, AT24C01",
                          "24C16  24 I2C          2048  1 + P2 P1 P0 in control", "24C512",
                          "24LC512, 24AA512, AT24C512"}) {
    // Each row is matched as literal text, so a change in column spacing fails here too.
    EXPECT_NE(chips.out.find(row), std::string::npos) << row << "\n" << chips.out;
  }
  const ToolRun info = Run({"info", "--port", "sim:time=virtual"});
  ASSERT_EQ(info.exitCode, 0) << Said(info);
  for (const char* key : {"port: sim", "probe:", "driver:", "LoopsPerMicrosecond:",
                          "Port access: 0 ns per access (declared by the backend)", "ExeDir:"}) {
    EXPECT_NE(info.out.find(key), std::string::npos) << key << "\n" << info.out;
  }
  EXPECT_EQ(info.out.find("0x71"), std::string::npos) << "the socket runs no probe\n" << info.out;
}

// A person who sees a read of port 0x71 in the report learns why, right
// under the probe's line, whether the probe faulted here or not.
TEST_F(CliTest, InfoSaysWhyTheProbeReadsPort0x71) {
  // The exit code is not checked, so the test rests on the report's text alone.
  const ToolRun info = Run({"info", "--port", "direct"});
  const size_t probe = info.out.find("\nprobe: ");
  ASSERT_NE(probe, std::string::npos) << Said(info);
  // The search starts past the newline that the match at probe begins with; from probe itself it
  // would find that same newline again.
  const size_t next = info.out.find('\n', probe + 1);
  ASSERT_NE(next, std::string::npos) << Said(info);
  // Takes the line below the probe's, without its newlines: with next at 40 and the following
  // newline at 60, it is the 19 characters from 41 to 59. If no newline follows, the length is
  // huge and substr stops at the end of the text.
  const std::string why = info.out.substr(next + 1, info.out.find('\n', next + 1) - next - 1);
  EXPECT_NE(why.find("0x71"), std::string::npos) << Said(info);
  EXPECT_NE(why.find("real-time clock"), std::string::npos) << Said(info);
}

}  // namespace lpt::test
