// lpt-eeprom diff: two dumps of any format compared byte by byte, or word by
// word for a 93xx in x16; exit code 0 when they are the same, 1 when not.
#include <gtest/gtest.h>

#include <sstream>

#include "CliFixture.h"

namespace lpt::test {

namespace {

// Every byte is i * 13 + 1 modulo 256, so the expected values can be worked out by hand: index
// 0x011 is 17, 17 * 13 + 1 = 222 = 0xDE, and index 0x1FE gives 6631, which leaves 0xE7.
// Neighbouring bytes always differ, so a swapped or shifted byte shows.
std::vector<uint8_t> Ramp(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  return bytes;
}

// Splits on newlines and drops a carriage return before each, so the same expectations hold where
// the tool's output ends lines with CR LF. A final newline adds no empty last line, but blank
// lines in between are kept and would fail a comparison.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class DiffTest : public CliTest {
 protected:
  // The base set-up comes first because the files are made in the test's folder. The two dumps
  // differ at exactly two bytes, 0x011 (DE to 00) and 0x1FE (E7 to AB); the counts and values
  // expected below depend on these.
  void SetUp() override {
    CliTest::SetUp();
    MakeFile("a.bin", Ramp(512));
    std::vector<uint8_t> b = Ramp(512);
    b[0x011] = 0x00;
    b[0x1FE] = 0xAB;
    MakeFile("b.bin", b);
  }
};

}  // namespace

TEST_F(DiffTest, ListsEveryDifferenceWithBothValues) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::vector<std::string> lines;
  };
  // With --max only the listing is cut: the closing line still counts both differences, and the
  // exit code stays 1. In x16 the byte offset is halved, so 0x011 falls in word 0x008, made of
  // bytes D1 DE, and 0x1FE in word 0x0FF.
  const std::vector<Case> cases = {
      {{"a.bin", "a.bin"}, 0, {"a.bin and a.bin are the same (512 bytes)"}},
      {{"a.bin", "b.bin"},
       1,
       {"0x011  DE  00", "0x1FE  E7  AB", "a.bin and b.bin differ at 2 of 512 bytes"}},
      {{"a.bin", "b.bin", "--max", "1"},
       1,
       {"0x011  DE  00", "... 1 more differing bytes not shown (--max 1)",
        "a.bin and b.bin differ at 2 of 512 bytes"}},
      // A 93C66 in x16: word addresses, values high byte first; the low byte
      // comes first in the file unless --word-order be.
      {{"-c", "93C66", "a.bin", "b.bin"},
       1,
       {"word 0x008  DED1  00D1", "word 0x0FF  F4E7  F4AB",
        "a.bin and b.bin differ at 2 of 256 words"}},
      {{"-c", "93c66", "--word-order", "be", "a.bin", "b.bin"},
       1,
       {"word 0x008  D1DE  D100", "word 0x0FF  E7F4  ABF4",
        "a.bin and b.bin differ at 2 of 256 words"}},
      {{"-c", "93C66", "--org", "8", "a.bin", "b.bin", "--max", "0"},
       1,
       {"... 2 more differing bytes not shown (--max 0)",
        "a.bin and b.bin differ at 2 of 512 bytes"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"diff"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = Run(arguments);
    SCOPED_TRACE(Said(run));
    EXPECT_EQ(run.exitCode, c.code);
    // The whole output is compared, so an extra, missing or reordered line fails too.
    EXPECT_EQ(Lines(run.out), c.lines);
  }
}

// The formats meet: a dump read as HEX or S-records equals its binary, and
// a text dump that holds only part of the range shows "--" for the rest.
TEST_F(DiffTest, ComparesAcrossFormats) {
  // The chip holds the same bytes as a.bin, so dumps read from it must equal that file whatever
  // their format.
  MakeChip(Ramp(512));
  ASSERT_EQ(Run({"read", "-c", "25040", "-o", "a.hex", "--port", Sim("25040")}).exitCode, 0);
  ASSERT_EQ(Run({"read", "-c", "25040", "-o", "a.s19", "--port", Sim("25040")}).exitCode, 0);
  EXPECT_EQ(Run({"diff", "a.bin", "a.hex"}).exitCode, 0);
  EXPECT_EQ(Run({"diff", "-c", "25040", "a.s19", "a.hex"}).exitCode, 0);
  const ToolRun binary = Run({"diff", "a.hex", "b.bin"});
  EXPECT_EQ(binary.exitCode, 1);
  EXPECT_NE(binary.out.find("0x011  DE  00"), std::string::npos) << Said(binary);

  // Only 0x010 and 0x011 are stored, as D1 DE.
  ASSERT_EQ(Run({"read", "-c", "25040", "--offset", "0x10", "--length", "2", "-o", "part.hex",
                 "--port", Sim("25040")})
                .exitCode,
            0);
  // Against b.bin, 0x010 matches, 0x011 differs and the other 510 bytes are absent: 511
  // differences, of which two are listed and 509 are left.
  const ToolRun part = Run({"diff", "-c", "25040", "part.hex", "b.bin", "--max", "2"});
  EXPECT_EQ(part.exitCode, 1);
  EXPECT_EQ(Lines(part.out),
            (std::vector<std::string>{"0x000  --  01", "0x001  --  0E",
                                      "... 509 more differing bytes not shown (--max 2)",
                                      "part.hex and b.bin differ at 511 of 512 bytes"}))
      << Said(part);
}

TEST_F(DiffTest, DumpsOfDifferentSizesDiffer) {
  // Cut two bytes short, so the shared part is equal and only 0x1FE and 0x1FF differ, by being
  // absent.
  MakeFile("short.bin", std::vector<uint8_t>(Ramp(510)));
  const ToolRun run = Run({"diff", "a.bin", "short.bin"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{"0x1FE  E7  --", "0x1FF  F4  --",
                                      "a.bin is 512 bytes, short.bin 510",
                                      "a.bin and short.bin differ at 2 of 512 bytes"}))
      << Said(run);
}

TEST_F(DiffTest, BadInputIsRefused) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    const char* mentions;
  };
  // A HEX record that ends after its length byte, with no address, type or checksum.
  MakeFile("bad.hex", {':', '0', '0'});
  // An unreadable path gives code 4, while wrong options or contents give 3. The 25020 case fails
  // on size: the part holds 256 bytes and the dumps 512.
  const std::vector<Case> cases = {
      {{"a.bin", "missing.bin"}, 4, "missing.bin"},
      {{"-c", "25020", "a.bin", "b.bin"}, 3, "256"},
      {{"-c", "25040", "--org", "8", "a.bin", "b.bin"}, 3, "--org"},
      {{"--org", "8", "a.bin", "b.bin"}, 3, "-c"},
      {{"--word-order", "be", "a.bin", "b.bin"}, 3, "--word-order"},
      {{"a.bin", "bad.hex"}, 3, "bad.hex line 1"},
      {{"--format", "tar", "a.bin", "b.bin"}, 3, "tar"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"diff"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = Run(arguments);
    SCOPED_TRACE(Said(run));
    EXPECT_EQ(run.exitCode, c.code);
    EXPECT_NE(run.err.find(c.mentions), std::string::npos);
    // A refusal leaves stdout empty, so a script never takes a partial listing for a result.
    EXPECT_TRUE(run.out.empty());
  }
}

}  // namespace lpt::test
