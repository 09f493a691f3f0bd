// Bad input is refused before the socket is touched: exit code 3 (4 for a
// file that cannot be read), one line naming the problem, the chip as it was
// and no trace of a session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "CliFixture.h"

namespace lpt::test {

namespace {

// The factor 13 is odd, so no value repeats within 256 bytes; byte 0 is 0x01, byte 1 is 0x0E, and
// byte 0x100 starts the same run again at 0x01. The contents are neither erased (0xFF) nor the
// 0x11 that HexOf writes, so a write of either would show.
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
    // The checksum covers the length, both address bytes, the type (00, so it adds nothing) and
    // the data, modulo 256. At address 0 that is 0x10 + 16 * 0x11 = 0x120, kept as 0x20, and the
    // line ends in E0.
    uint8_t sum = static_cast<uint8_t>(0x10 + (address >> 8) + (address & 0xFF));
    for (int i = 0; i < 16; ++i) {
      text += "11";
      sum = static_cast<uint8_t>(sum + 0x11);
    }
    char tail[8];
    // A sum of 0 gives 0x100 here, which the cast cuts to 00, so the field is two digits wide for
    // every sum.
    std::snprintf(tail, sizeof tail, "%02X\n", static_cast<uint8_t>(0x100 - sum) & 0xFF);
    text += tail;
  }
  return text + ":00000001FF\n";
}

// Fixture for commands that must change nothing. Each test starts with a chip image holding
// Memory512, and ExpectRefused compares against those same bytes, so a test that puts other
// contents on the chip, or lets a write succeed, has to make its own comparison from then on.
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
    // The trace file serves as a witness: if session.vcd exists afterwards, the tool had begun a
    // session before it refused. A command that brings a --trace of its own therefore calls Run
    // directly instead of coming through here.
    std::vector<std::string> withTrace = arguments;
    withTrace.insert(withTrace.end(), {"--trace", "session.vcd"});
    const ToolRun run = Run(withTrace);
    EXPECT_EQ(run.exitCode, code) << Said(run);
    for (const std::string& word : keyWords)
      EXPECT_NE(run.err.find(word), std::string::npos) << word << "\n" << Said(run);
    // Exactly one newline means that the message is there, is ended, and does not run over several
    // lines.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << Said(run);
    EXPECT_EQ(ChipMemory(), Memory512());
    EXPECT_FALSE(std::filesystem::exists(PathOf("session.vcd"))) << "a session was started";
    // Callers name out.bin as their output, so a test must not create a file of that name before
    // it calls this.
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.bin")));
  }
};

}  // namespace

// The message has to give both sizes and the option that would settle the difference: 100 bytes
// are too few for 512 and lead to --pad, 600 are too many and lead to --truncate. For verify only
// the file and its size are required.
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

// These writes succeed and change the chip, so the test uses the plain fixture rather than
// RefusedTest.
TEST_F(CliTest, PadAndTruncateFitAnImageToTheChip) {
  // The chip starts at 0x00 so that padding can be told from bytes left alone: after the write,
  // bytes 100 to 511 must read 0xFF, which they could not do unless the padding was really
  // written.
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
  // Truncating keeps the front of the file: bytes 0 to 511 of the 600 reach the chip and the last
  // 88 are dropped.
  longer.resize(512);
  EXPECT_EQ(ChipMemory(), longer);
}

TEST_F(RefusedTest, IntelHexThatDoesNotFit) {
  std::string badSum = HexOf(512);
  // A data line is 43 characters and a newline, so the first newline is at index 43 and the search
  // from 50 finds the second, at 87. The character before it ends the checksum of the record at
  // 0x0010, which is D0 and becomes D1.
  char& digit = badSum[badSum.find('\n', 50) - 1];  // last checksum digit of the second record
  digit = digit == '0' ? '1' : '0';
  MakeFile("bad.hex", std::vector<uint8_t>(badSum.begin(), badSum.end()));
  ExpectRefused({"write", "-c", "25040", "-i", "bad.hex", "--port", Sim("25040")}, 3,
                {"bad.hex", "line 2", "checksum"});

  // One record more than the chip holds: the 33rd line starts at 0x200, the first address past a
  // 512-byte chip, and the message must name that line and address.
  const std::string outside = HexOf(512 + 16);
  MakeFile("big.hex", std::vector<uint8_t>(outside.begin(), outside.end()));
  ExpectRefused({"write", "-c", "25040", "-i", "big.hex", "--port", Sim("25040")}, 3,
                {"big.hex", "line 33", "0x200"});

  const std::string none = ":00000001FF\n";
  MakeFile("empty.hex", std::vector<uint8_t>(none.begin(), none.end()));
  ExpectRefused({"write", "-c", "25040", "-i", "empty.hex", "--port", Sim("25040")}, 3,
                {"empty.hex", "no byte"});

  // All 512 bytes are present and correct, and only the end record is gone. The file must still be
  // refused, since a transfer that stopped early looks the same.
  std::string cut = HexOf(512);
  cut.resize(cut.find(":00000001FF"));
  MakeFile("cut.hex", std::vector<uint8_t>(cut.begin(), cut.end()));
  ExpectRefused({"write", "-c", "25040", "-i", "cut.hex", "--port", Sim("25040")}, 3,
                {"cut.hex", "end-of-file"});
}

// Records a reader could skip or take on trust, each refused with its line.
TEST_F(RefusedTest, IntelHexRecordsThatAreMalformed) {
  const std::string image = HexOf(512);
  const std::string data = image.substr(0, image.find(":00000001FF"));
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> keyWords;
  };
  // Every record added here carries a correct checksum, so the refusal has to come from the rule
  // under test. For example :01000001AA54 sums to 01 + 01 + AA = AC, and AC + 54 is 0x100. A new
  // case needs a correct checksum too, or it may be refused for that instead.
  const std::vector<Case> cases = {
      {"record after the end", image + ":0100000011EE\n", {"line 34", "after the end-of-file"}},
      {"garbage after the end", image + "junk\n", {"line 34", "after the end-of-file"}},
      {"end-of-file marker byte", image + "\x1A", {"line 34", "after the end-of-file"}},
      {"end record with data", data + ":01000001AA54\n", {"line 33", "carries no data"}},
      {"end record with an address", data + ":00010001FE\n", {"line 33", "address 0000"}},
      {"extended linear address of 1 byte", ":0100000400FB\n" + image, {"line 1", "2 bytes"}},
      {"extended segment address of 3 bytes", ":03000002000000FB\n" + image, {"line 1", "2 bytes"}},
      {"empty data record",
       ":00000000"
       "00\n" +
           image,
       {"line 1", "no data"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFile("bad.hex", std::vector<uint8_t>(c.text.begin(), c.text.end()));
    std::vector<std::string> keyWords = c.keyWords;
    keyWords.push_back("bad.hex");
    ExpectRefused({"write", "-c", "25040", "-i", "bad.hex", "--port", Sim("25040")}, 3, keyWords);
  }
  // Blank lines after the end are no content, so a file ending in them is fine.
  MakeFile("ok.hex", [&] {
    const std::string text = image + "\r\n\n  \n";
    return std::vector<uint8_t>(text.begin(), text.end());
  }());
  // This write goes through and leaves the chip full of 0x11, so it has to come after the loop,
  // whose checks expect Memory512 on the chip.
  const ToolRun run = Run({"write", "-c", "25040", "-i", "ok.hex", "--port", Sim("25040")});
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(512, 0x11));
}

// A folder where a file belongs is called a folder, for every input and
// every output, before any chip is touched.
TEST_F(RefusedTest, AFolderGivenAsAFileIsNamedAsOne) {
  // The same folder stands in for inputs and outputs. As an input it gives exit code 4, for a file
  // that cannot be read; as an output it gives 3, for a bad argument.
  std::filesystem::create_directory(PathOf("dumps"));
  MakeFile("in.bin", Memory512());
  ExpectRefused({"write", "-c", "25040", "-i", "dumps", "--port", Sim("25040")}, 4,
                {"dumps is a folder"});
  ExpectRefused({"verify", "-c", "25040", "-i", "dumps", "--port", Sim("25040")}, 4,
                {"dumps is a folder"});
  ExpectRefused({"read", "-c", "25040", "-o", "dumps", "--port", Sim("25040")}, 3,
                {"dumps is a folder"});

  struct Case {
    std::vector<std::string> arguments;
    int code;
  };
  // In the second merge both inputs are readable, so only the output can be at fault. The write
  // case has a good image and a good port, which leaves the trace path as the one thing to refuse.
  const std::vector<Case> utilities = {
      {{"show", "dumps"}, 4},
      {{"merge", "dumps", "in.bin", "-o", "out.bin"}, 4},
      {{"merge", "in.bin", "in.bin", "-o", "dumps"}, 3},
      {{"write", "-c", "25040", "-i", "in.bin", "--port", Sim("25040"), "--trace", "dumps"}, 3},
  };
  for (const Case& c : utilities) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.code) << Said(run);
    EXPECT_NE(run.err.find("dumps is a folder"), std::string::npos) << Said(run);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.bin")));
    EXPECT_EQ(ChipMemory(), Memory512());
  }
  // The folder itself must not have been used either, for instance by putting an output file
  // inside it.
  EXPECT_TRUE(std::filesystem::is_empty(PathOf("dumps")));
}

// Each S-record file breaks one rule; the message names the file, the line
// where that can be told, and what is wrong.
TEST_F(RefusedTest, SRecordThatDoesNotFit) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> keyWords;
  };
  // The count 07 covers two address bytes, four data bytes and the checksum. 07 + 11 + 22 + 33 +
  // 44 is B1, and its complement is 4E.
  const std::string ok = "S1070000112233444E\n";  // 4 bytes at 0
  // Outside the checksum case, the records that parse as hex have checksums that match, so each
  // file fails for its own reason. The record at 0x1FE holds four bytes and reaches 0x201, so the
  // message names 0x200 as the first address outside and 0x1FF as the last one inside. S5030002FA
  // claims two data records where the file has one. The file with neither end nor count has no
  // line to blame, so its key words name the record types that are absent.
  const std::vector<Case> cases = {
      {"bad checksum", "S0030000FC\nS1070000112233444F\nS9030000FC\n", {"line 2", "checksum"}},
      {"count byte too large", "S1080000112233444E\nS9030000FC\n", {"line 1", "length"}},
      {"not hex", "S10700001122334G4E\nS9030000FC\n", {"line 1", "4G"}},
      {"reserved type", ok + "S4030000FC\nS9030000FC\n", {"line 2", "S4"}},
      {"no S", ok + "X9030000FC\n", {"line 2", "'S'"}},
      {"outside the chip", "S10701FE112233444F\nS9030000FC\n", {"line 1", "0x200", "0x1FF"}},
      {"set twice", ok + ok + "S9030000FC\n", {"line 2", "set twice"}},
      {"count record off", ok + "S5030002FA\nS9030000FC\n", {"line 2", "2", "1"}},
      {"no end and no count", ok, {"S7, S8 or S9", "cut short"}},
      {"a second file after the end",
       ok + "S9030000FC\n" + ok + "S9030000FC\n",
       {"line 3", "after the end record"}},
      {"data in the end record", ok + "S9040000AA51\n", {"line 2", "end record"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFile("bad.s19", std::vector<uint8_t>(c.text.begin(), c.text.end()));
    std::vector<std::string> keyWords = c.keyWords;
    keyWords.push_back("bad.s19");
    ExpectRefused({"write", "-c", "25040", "-i", "bad.s19", "--port", Sim("25040")}, 3, keyWords);
  }
}

// A 93xx in x16 is written in whole words: an image that sets one byte of a
// word is refused, not completed from a guess.
TEST_F(RefusedTest, TextImageThatSplitsAWord) {
  // In x16 the bytes 0x10 and 0x11 form one word, and this file sets only the first. The message
  // must name the byte that is set, the one that is not, and --pad as the way to fill the gap.
  const std::string text = "S1040010AA41\nS9030000FC\n";  // 0x010 alone
  MakeFile("half.s19", std::vector<uint8_t>(text.begin(), text.end()));
  ExpectRefused({"write", "-c", "93C66", "-i", "half.s19", "--port", Sim("93C66")}, 3,
                {"half.s19", "0x10", "0x11", "16-bit", "--pad"});
}

TEST_F(RefusedTest, BadOptions) {
  MakeFile("in.bin", Memory512());
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::vector<std::string> keyWords;
  };
  // Fill values are read as hex even without 0x: 100 means 256 and is too big for a byte, though
  // decimal 100 would fit, and 10000 is one more than 0xFFFF. Offset 0x200 is the first address
  // past the 25040, and 0x1F0 plus 32 bytes ends at 0x210, beyond the 512 bytes. Offset 3 falls in
  // the middle of a 16-bit word.
  const std::vector<Case> cases = {
      {{"read", "-c", "24C03", "-o", "out.bin"}, 3, {"24C03", "25040", "93C86"}},
      {{"read", "-c", "25040", "--org", "8", "-o", "out.bin"}, 3, {"--org"}},
      {{"read", "-c", "25040", "--word-order", "be", "-o", "out.bin"}, 3, {"--word-order"}},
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
    // The chip name is taken from the third argument to build the port, so every case must begin
    // with the command, -c and the chip, in that order.
    arguments.insert(arguments.end(), {"--port", Sim(arguments[2])});
    ExpectRefused(arguments, c.code, c.keyWords);
  }
}

TEST_F(RefusedTest, BadPortChoices) {
  // The name is refused as a port choice. In the next call the port itself is good, and only the
  // base is wrong: 0x10000 is one past the largest 16-bit address.
  ExpectRefused({"read", "-c", "25040", "-o", "out.bin", "--port", "lpt1"}, 3, {"lpt1"});
  ExpectRefused(
      {"read", "-c", "25040", "-o", "out.bin", "--port", Sim("25040"), "--base", "0x10000"}, 3,
      {"0x10000"});
  // A real port changes only with a person's yes, and there is no terminal.
  MakeFile("in.bin", Memory512());
  // The simulated ports used elsewhere in these tests are written without --yes; direct is not,
  // and with nobody to ask, the run must stop and name the option.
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
  // Each command is sound apart from one file it would have to write. The read-only image is the
  // simulated chip's own file, which a write has to store into at the end.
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
    // SetUp left Memory512 on the chip, which is also what in.bin holds, so a write would go
    // unseen. Refilling with 0x5A makes it visible.
    MakeChip(std::vector<uint8_t>(512, 0x5A));
    // The key word also picks the case whose chip image is locked; wrapping it in a string
    // compares the text rather than two pointers. That case stands last because the next turn's
    // MakeChip would have to write over the locked file.
    if (c.keyWord == std::string(kChipImage)) MakeReadOnly(PathOf(kChipImage));
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.code) << Said(run);
    EXPECT_NE(run.err.find(c.keyWord), std::string::npos) << Said(run);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << Said(run);
    EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(512, 0x5A)) << "the chip was written";
    // The three bytes must survive: a check that opened the file by emptying it would lose what
    // was there.
    EXPECT_EQ(FileBytes("locked.bin"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(PathOf("t.vcd"))) << "a session was started";
  }
}

TEST_F(CliTest, CommandLineMistakesAreUsageErrors) {
  EXPECT_EQ(Run({}).exitCode, 3);
  EXPECT_EQ(Run({"frobnicate"}).exitCode, 3);
  EXPECT_EQ(Run({"read", "-c", "25040"}).exitCode, 3);  // no -o
  EXPECT_EQ(Run({"read", "-c", "93C66", "--org", "12", "-o", "x.bin"}).exitCode, 3);
  EXPECT_EQ(Run({"read", "-c", "25040", "--format", "s28", "-o", "x.bin"}).exitCode, 3);
  // The plain fixture makes no chip image, so an empty folder shows that none of the runs created
  // x.bin or anything else.
  EXPECT_TRUE(Names().empty());
}

// The parser's own complaints read like the tool's: every line on stderr
// starts with the program's name, and the hint names the command.
TEST_F(CliTest, EveryErrorLineStartsWithTheProgramsName) {
  struct Case {
    std::vector<std::string> arguments;
    const char* mentions;
  };
  const std::vector<Case> cases = {
      {{}, "lpt-eeprom --help"},
      {{"frobnicate"}, "lpt-eeprom --help"},
      {{"--bogus"}, "--bogus"},
      {{"read", "-c", "25040"}, "lpt-eeprom read --help"},
      {{"read", "-c", "25040", "--format", "xyz", "-o", "x.bin"}, "xyz"},
      {{"write", "-c", "25040", "-i", "x.bin", "--bogus"}, "--bogus"},
      {{"diff", "a.bin"}, "lpt-eeprom diff --help"},
      {{"read", "-c", "24C03", "-o", "x.bin"}, "24C03"},
      {{"show", "missing.bin"}, "missing.bin"},
  };
  for (const Case& c : cases) {
    // back() on an empty vector is undefined, and the first case has no arguments, so it gets a
    // label of its own.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.back());
    const ToolRun run = Run(c.arguments);
    // Most cases are usage errors with exit code 3, but a missing input file ends with a higher
    // code, so only the lower bound is checked.
    EXPECT_GE(run.exitCode, 3) << Said(run);
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << Said(run);
    // With no output the loop below would have no line to check and would pass, so the test stops
    // here.
    ASSERT_FALSE(run.err.empty());
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
      // rfind with position 0 matches only at the start of the line. Unlike ExpectRefused, this
      // allows several lines, such as an error and its hint, as long as each one has the prefix.
      EXPECT_EQ(line.rfind("lpt-eeprom: ", 0), 0u) << line;
    }
  }
}

// The parser's mistakes are said in the tool's words: the option or command
// by name, a mistyped one with the nearest real one, a bad value with the
// values it takes.
TEST_F(CliTest, ParserErrorsNameTheMistakeAndTheWayOut) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> says;
  };
  // Short options are reported by their long names: a bare -c is answered with --chip and a
  // repeated -i with --input. A wrong value is quoted back beside the values that would be
  // accepted.
  const std::vector<Case> cases = {
      {{"read", "-c", "25040", "-o", "x.bin", "--prot", "sim"},
       {"unknown option '--prot'", "did you mean --port?", "lpt-eeprom read --help"}},
      {{"read", "-c", "25040", "-o", "x.bin", "--verbos"}, {"did you mean --verbose?"}},
      // A mistyped option comes before a missing one that it may have meant.
      {{"read", "--prot", "sim", "-o", "x.bin"},
       {"unknown option '--prot'", "did you mean --port?"}},
      {{"raed", "-c", "25040"}, {"unknown command 'raed'", "did you mean read?"}},
      {{"read", "-c", "25040", "-o", "x.bin", "extra"}, {"unexpected argument 'extra'"}},
      {{"read", "-c", "25040", "-o", "x.bin", "--timing", "slow"},
       {"--timing", "expected fast or reference, not slow"}},
      {{"read", "-c", "93C66", "-o", "x.bin", "--org", "12"}, {"--org", "expected 8 or 16"}},
      {{"read", "-c", "25040", "-o", "x.bin", "--format", "s28"},
       {"expected bin, ihex or srec, not s28"}},
      {{"read", "-c", "25040", "-o", "x.bin", "--clock-us", "abc"},
       {"--clock-us", "expected a number from 1 to 1000, not abc"}},
      {{"read", "-c"}, {"--chip needs a value"}},
      {{"write", "-c", "25040", "-i", "a", "-i", "b"}, {"--input is given more than once"}},
      {{"diff", "a", "b", "--max", "x"}, {"--max", "expected a number, not x"}},
      {{}, {"name a command", "read", "detect"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.back());
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 3) << Said(run);
    for (const std::string& part : c.says) {
      EXPECT_NE(run.err.find(part), std::string::npos) << part << "\n" << Said(run);
    }
    // Phrases and type names in the parser's own style. One of them in the output means that a
    // message reached the user without being put into the tool's words. A new case is checked
    // against the whole list as well.
    for (const char* foreign : {"The following", "Check ", "FAILED", "->", "Could not convert",
                                "required TEXT", "At Most", "subcommand"}) {
      EXPECT_EQ(run.err.find(foreign), std::string::npos) << foreign << "\n" << Said(run);
    }
  }
  // The help names the values too, not the parser's types.
  const ToolRun help = Run({"read", "--help"});
  EXPECT_NE(help.out.find("--timing fast|reference"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("->"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("ENUM"), std::string::npos) << help.out;
}

// --word-order on a 25xx is refused as --org is, in the same words.
TEST_F(CliTest, OptionsOfThe93SeriesAreRefusedAlikeOnA25xx) {
  const ToolRun org = Run({"read", "-c", "25040", "--org", "16", "-o", "x.bin"});
  const ToolRun order = Run({"read", "-c", "25040", "--word-order", "le", "-o", "x.bin"});
  EXPECT_EQ(org.exitCode, 3);
  EXPECT_EQ(order.exitCode, 3);
  std::string expected = org.err;
  // The 5 is the length of --org, and only its first occurrence is replaced, so the two messages
  // match only if they name the option once and do not quote its value, which is 16 in one run and
  // le in the other. If --org is not found, replace throws and the test fails.
  expected.replace(expected.find("--org"), 5, "--word-order");
  EXPECT_EQ(order.err, expected);
}

TEST_F(CliTest, EverySubcommandHasHelpWithAnExample) {
  // The list is kept by hand, so a new subcommand is checked only once it is added here.
  for (const char* command : {"read", "write", "verify", "erase", "fill", "status", "chips", "info",
                              "table", "show", "merge", "diff"}) {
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
