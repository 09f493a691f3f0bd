// Image formats through the tool: raw binary, Intel HEX and S-records read
// and written, sparse text images that leave the rest of the chip alone, the
// check values in the summaries, and the version.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "CliFixture.h"
#include "chips/Catalogue.h"
#include "sim/VcdReader.h"

namespace lpt::test {

namespace {

// Differs between every 256-byte block, so a lost high address bit shows.
std::vector<uint8_t> Distinct(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3 + (i >> 8) * 101);
  return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// count bytes of value from address, as Intel HEX or as S-records (S1, S9).
std::string TextImage(bool srec, uint32_t address, size_t count, uint8_t value) {
  std::string text;
  char field[16];
  for (size_t done = 0; done < count; done += 16) {
    const uint32_t at = address + static_cast<uint32_t>(done);
    const size_t n = std::min<size_t>(16, count - done);
    uint8_t sum = static_cast<uint8_t>((srec ? n + 3 : n) + (at >> 8) + (at & 0xFF));
    std::snprintf(field, sizeof field, srec ? "S1%02X%04X" : ":%02X%04X00",
                  static_cast<unsigned>(srec ? n + 3 : n), at);
    text += field;
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(field, sizeof field, "%02X", value);
      text += field;
      sum = static_cast<uint8_t>(sum + value);
    }
    std::snprintf(field, sizeof field, "%02X\n",
                  static_cast<uint8_t>(srec ? ~sum : 0x100 - sum) & 0xFF);
    text += field;
  }
  return text + (srec ? "S9030000FC\n" : ":00000001FF\n");
}

// Addresses and sizes of the 25xx WRITE frames in a saved trace: SI sampled
// at each SCK rising edge while CS is low, as the chip takes it.
struct WriteFrame {
  uint32_t address;
  size_t count;
};
std::vector<WriteFrame> SpiWriteFrames(const std::string& vcdPath) {
  std::ifstream in(vcdPath);
  const sim::VcdData vcd = sim::ParseVcd(in);
  struct Change {
    uint64_t ns;
    char line;
    bool level;
  };
  std::vector<Change> changes;
  for (const char* name : {"CS", "SCK", "SI"}) {
    for (const auto& [ns, level] : vcd.changes.at(name)) changes.push_back({ns, name[1], level});
  }
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Change& a, const Change& b) { return a.ns < b.ns; });
  bool cs = true, sck = false, si = false;
  std::vector<bool> bits;
  std::vector<WriteFrame> frames;
  for (const Change& change : changes) {
    if (change.line == 'S') {  // CS
      if (cs && !change.level) bits.clear();
      if (!cs && change.level && bits.size() >= 24) {
        std::vector<uint8_t> bytes(bits.size() / 8);
        for (size_t i = 0; i < bytes.size() * 8; ++i) bytes[i / 8] = (bytes[i / 8] << 1) | bits[i];
        if ((bytes[0] & 0xF7) == 0x02) {  // WRITE, A8 in bit 3
          frames.push_back({bytes[1] | ((bytes[0] & 0x08u) << 5), bytes.size() - 2});
        }
      }
      cs = change.level;
    } else if (change.line == 'C') {  // SCK
      if (!sck && change.level && !cs) bits.push_back(si);
      sck = change.level;
    } else {
      si = change.level;
    }
  }
  return frames;
}

struct FormatCase {
  const char* file;
  std::vector<std::string> options;
  const char* chip;
  const char* signature;  // how the file starts
};

}  // namespace

TEST_F(CliTest, EveryFormatRoundTrips) {
  Allow(kMwWritePollStartBit);  // the 93xx cases write on the reference path
  const std::vector<FormatCase> cases = {
      {"chip.bin", {}, "25040", nullptr},
      {"chip.hex", {}, "25040", ":10000000"},
      {"chip.s19", {}, "25040", "S0030000FC\r\nS1130000"},
      {"chip.SREC", {"--word-order", "be"}, "93C66", "S0030000FC"},
      {"chip.mot", {"--org", "8"}, "93C86", "S0030000FC"},
      {"dump.txt", {"--format", "srec"}, "25020", "S0030000FC"},
      {"dump.dat", {"--format", "ihex", "--org", "16"}, "93C46", ":10000000"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.file);
    const size_t size = FindChip(c.chip)->sizeBytes;
    MakeChip(Distinct(size));
    std::vector<std::string> common = c.options;
    common.insert(common.end(), {"-c", c.chip, "--port", Sim(c.chip)});
    auto with = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.end(), common.begin(), common.end());
      return arguments;
    };
    const ToolRun read = Run(with({"read", "-o", c.file}));
    ASSERT_EQ(read.exitCode, 0) << Said(read);
    if (c.signature) {
      EXPECT_EQ(Text(FileBytes(c.file)).rfind(c.signature, 0), 0u);
    }

    MakeBlankChip(size);
    const ToolRun write = Run(with({"write", "-i", c.file}));
    ASSERT_EQ(write.exitCode, 0) << Said(write);
    EXPECT_EQ(ChipMemory(), Distinct(size));
    EXPECT_EQ(Run(with({"verify", "-i", c.file})).exitCode, 0);
  }
}

// Records as other tools write them: checked against a hand-made file.
TEST_F(CliTest, SRecordsUseChipAddressesAndCountTheirRecords) {
  MakeChip(Distinct(512));
  ASSERT_EQ(Run({"read", "-c", "25040", "--offset", "0x1F0", "--length", "16", "-o", "end.s19",
                 "--port", Sim("25040")})
                .exitCode,
            0);
  EXPECT_EQ(Text(FileBytes("end.s19")),
            "S0030000FC\r\n"
            "S11301F0F8FF060D141B222930373E454C535A6133\r\n"
            "S5030001FB\r\n"
            "S9030000FC\r\n");
}

// S2 and S3 addresses, a header with text, lower-case digits, LF or CR LF
// and an S6 count are all read; the chip gets what they hold.
TEST_F(CliTest, EverySRecordAddressWidthIsRead) {
  const std::string text =
      "S00F00006C70742D656570726F6D2020AB\n"  // header "lpt-eeprom  "
      "s20800010001020304ec\r\n"              // 3-byte address 0x000100
      "S3090000010405060708D7\n"              // 4-byte address 0x00000104
      "S604000002F9\n"
      "S70500000000FA\n";
  MakeChip(std::vector<uint8_t>(512, 0xEE));
  MakeFile("mixed.s37", Bytes(text));
  const ToolRun run = Run({"write", "-c", "25040", "-i", "mixed.s37", "--port", Sim("25040")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  std::vector<uint8_t> expected(512, 0xEE);
  for (uint8_t i = 0; i < 8; ++i) expected[0x100 + i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(ChipMemory(), expected);
}

// srec_cat closes a file whose input had no start address on its count
// record: taken, with a warning that names the missing end record.
TEST_F(CliTest, AnSRecordFileThatEndsOnItsCountIsTakenWithAWarning) {
  MakeBlankChip(512);
  const std::string text =
      "S0220000687474703A2F2F737265636F72642E736F75726365666F7267652E6E65742F1D\n"
      "S1230000030A11181F262D343B424950575E656C737A81888F969DA4ABB2B9C0C7CED5DCEC\n"
      "S10B0020E3EAF1F8FF060D14F8\n"
      "S5030002FA\n";
  MakeFile("cat.s19", Bytes(text));
  const ToolRun run = Run({"write", "-c", "25040", "-i", "cat.s19", "--port", Sim("25040")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(run.err.find("lpt-eeprom: warning: cat.s19 has no end record"), std::string::npos)
      << Said(run);
  std::vector<uint8_t> expected = Pattern(40);
  expected.resize(512, 0xFF);
  EXPECT_EQ(ChipMemory(), expected);
}

// Two files joined are not the first file: diff refuses the joined one
// rather than calling them the same.
TEST_F(CliTest, DiffRefusesTwoSRecordFilesJoined) {
  const std::string a = TextImage(true, 0, 16, 0x11);
  const std::string b = TextImage(true, 0x40, 16, 0x22);
  MakeFile("a.s19", Bytes(a));
  MakeFile("ab.s19", Bytes(a + b));
  const ToolRun run = Run({"diff", "a.s19", "ab.s19"});
  EXPECT_EQ(run.exitCode, 3) << Said(run);
  EXPECT_NE(run.err.find("ab.s19 line 3: text after the end record (line 2)"), std::string::npos)
      << Said(run);
  EXPECT_EQ(run.out, "");
}

// A HEX or S-record file that holds part of the range writes that part and
// nothing else: the chip keeps the rest, the bus carries no write outside
// the file's addresses, and verify compares only what the file holds.
TEST_F(CliTest, TextImagesTouchOnlyTheAddressesTheyHold) {
  for (const bool srec : {false, true}) {
    const std::string file = srec ? "half.s19" : "half.hex";
    SCOPED_TRACE(file);
    const std::vector<uint8_t> before = Distinct(512);
    MakeChip(before);
    MakeFile(file, Bytes(TextImage(srec, 0x40, 256, 0x11)));

    const ToolRun write = Run({"write", "-c", "25040", "-i", file, "--trace", "write.vcd", "--port",
                               Sim("25040", ",access-ns=1000")});
    ASSERT_EQ(write.exitCode, 0) << Said(write);
    EXPECT_NE(write.out.find(file + " writes 256 of 512 bytes; the rest are left as they are"),
              std::string::npos)
        << Said(write);
    std::vector<uint8_t> expected = before;
    std::fill(expected.begin() + 0x40, expected.begin() + 0x140, 0x11);
    EXPECT_EQ(ChipMemory(), expected);
    const std::vector<WriteFrame> frames = SpiWriteFrames(PathOf("write.vcd"));
    ASSERT_FALSE(frames.empty());
    size_t written = 0;
    for (const WriteFrame& frame : frames) {
      EXPECT_GE(frame.address, 0x40u);
      EXPECT_LE(frame.address + frame.count, 0x140u);
      written += frame.count;
    }
    EXPECT_EQ(written, 256u);

    const ToolRun same = Run({"verify", "-c", "25040", "-i", file, "--port", Sim("25040")});
    EXPECT_EQ(same.exitCode, 0) << Said(same);
    EXPECT_NE(same.out.find("compares 256 of 512 bytes"), std::string::npos) << Said(same);
    // A change outside the file's addresses is not its business; inside it is.
    expected[0x1FF] ^= 0xFF;
    MakeChip(expected);
    EXPECT_EQ(Run({"verify", "-c", "25040", "-i", file, "--port", Sim("25040")}).exitCode, 0);
    expected[0x40] ^= 0xFF;
    MakeChip(expected);
    const ToolRun differs = Run({"verify", "-c", "25040", "-i", file, "--port", Sim("25040")});
    EXPECT_EQ(differs.exitCode, 1) << Said(differs);
    EXPECT_NE(differs.err.find("1 of 256 bytes differ; first at 0x040"), std::string::npos)
        << Said(differs);

    // --pad is the explicit fill: the gaps become 0xFF.
    MakeChip(before);
    ASSERT_EQ(Run({"write", "-c", "25040", "--pad", "-i", file, "--port", Sim("25040")}).exitCode,
              0);
    std::vector<uint8_t> padded(512, 0xFF);
    std::fill(padded.begin() + 0x40, padded.begin() + 0x140, 0x11);
    EXPECT_EQ(ChipMemory(), padded);
  }
}

TEST_F(CliTest, SparseImagesOnA93xxKeepTheOtherWords) {
  Allow(kMwWritePollStartBit);
  const std::vector<uint8_t> before = Distinct(512);
  MakeChip(before);
  MakeFile("words.hex", Bytes(TextImage(false, 0x100, 32, 0x5A)));
  const ToolRun run = Run({"write", "-c", "93C66", "-i", "words.hex", "--port", Sim("93C66")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  std::vector<uint8_t> expected = before;
  std::fill(expected.begin() + 0x100, expected.begin() + 0x120, 0x5A);
  EXPECT_EQ(ChipMemory(), expected);
}

// The CRC-32 and SHA-256 of the range, as zlib and hashlib compute them for
// the file a binary dump of it would hold.
TEST_F(CliTest, SummariesNameTheRangesCheckValues) {
  const char* kCrc = "CRC-32 0xE1E2C2A5";
  const char* kSha = "SHA-256 d2669846091cc0612a31d3b51371682ec072114b416b9d2d52fc5d0ff46f5f66";
  MakeChip(Distinct(512));
  const ToolRun read = Run({"read", "-c", "25040", "-o", "chip.hex", "--port", Sim("25040")});
  ASSERT_EQ(read.exitCode, 0) << Said(read);
  EXPECT_NE(read.out.find(kCrc), std::string::npos) << Said(read);
  EXPECT_EQ(read.out.find("SHA-256"), std::string::npos) << Said(read);

  MakeBlankChip(512);
  const ToolRun write =
      Run({"write", "-c", "25040", "-i", "chip.hex", "-v", "--port", Sim("25040")});
  ASSERT_EQ(write.exitCode, 0) << Said(write);
  EXPECT_NE(write.out.find(kCrc), std::string::npos) << Said(write);
  EXPECT_NE(write.out.find(kSha), std::string::npos) << Said(write);
  const ToolRun verify = Run({"verify", "-c", "25040", "-i", "chip.hex", "--port", Sim("25040")});
  EXPECT_NE(verify.out.find(kCrc), std::string::npos) << Said(verify);

  // The file's byte order: with --word-order be the words are swapped in it.
  const ToolRun swapped =
      Run({"read", "-c", "93C66", "--word-order", "be", "-o", "be.bin", "--port", Sim("93C66")});
  ASSERT_EQ(swapped.exitCode, 0) << Said(swapped);
  EXPECT_NE(swapped.out.find("CRC-32 0x898C559B"), std::string::npos) << Said(swapped);

  // After a sparse write the value is the whole range's, as read back.
  MakeChip(std::vector<uint8_t>(512, 0xFF));
  MakeFile("none.s19", Bytes(TextImage(true, 0, 16, 0xFF)));
  const ToolRun sparse = Run({"write", "-c", "25040", "-i", "none.s19", "--port", Sim("25040")});
  EXPECT_NE(sparse.out.find("the range now: CRC-32 0xBD7BC39F"), std::string::npos) << Said(sparse);
}

// The time in a summary is the whole command's: in real time it cannot be
// less than the socket's power pauses (600 ms up, 200 ms down).
// The reference path's power pauses take 0.6 s up and 0.2 s down.
TEST_F(CliTest, SummaryTimeIncludesThePowerPauses) {
  MakeBlankChip(128);
  const ToolRun read = Run({"read", "-c", "25010", "-o", "out.bin", "--timing", "reference",
                            "--port", "sim:25010,time=real,image=chip.img"});
  ASSERT_EQ(read.exitCode, 0) << Said(read);
  std::smatch seconds;
  const std::string out = read.out;
  ASSERT_TRUE(std::regex_search(out, seconds, std::regex(R"(\(([0-9.]+) s\))"))) << Said(read);
  EXPECT_GE(std::stod(seconds[1].str()), 0.75) << Said(read);
}

TEST_F(CliTest, VersionNamesTheReleaseAndTheCommit) {
  const ToolRun run = Run({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(std::regex_match(
      run.out,
      std::regex(
          R"(lpt-eeprom [0-9]+\.[0-9]+\.[0-9]+( \(commit [0-9a-f]{12}(-modified)?\))?\r?\n)")))
      << Said(run);
}

}  // namespace lpt::test
