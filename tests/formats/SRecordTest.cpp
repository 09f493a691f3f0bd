// The S-record reader and writer: files as srec_cat and objcopy write them,
// every rule a file can break, and what the reader says about a file it takes
// without an end record.
#include <gtest/gtest.h>

#include "RecordCases.h"
#include "formats/SRecord.h"

namespace lpt::test {

namespace {

HexImage Read(const std::string& text, uint32_t size = 512) {
  return ParseSRecord(text, "in.s19", 0, size, "the range");
}

std::vector<uint8_t> Slice(const HexImage& image, size_t from, size_t count) {
  return std::vector<uint8_t>(image.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                              image.bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

}  // namespace

// srec_cat ends a file whose input has no start address with its count
// record alone; objcopy and srec_cat with a start address end with S9. Each
// holds the 40 bytes of source.bin where its tool put them.
TEST(SRecordReader, TakesWhatOtherToolsWrite) {
  const std::vector<uint8_t> source = FixtureBytes("source.bin");
  ASSERT_EQ(source.size(), 40u);
  struct Case {
    const char* file;
    uint32_t address;
    bool noEnd;
  };
  const Case cases[] = {
      {"srec_cat-no-start.s19", 0, true},
      {"srec_cat-no-start.s28", 0x100, true},
      {"srec_cat-start.s19", 0, false},
      {"objcopy.srec", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const HexImage image = ParseSRecord(Fixture(c.file), c.file, 0, 512, "the range");
    EXPECT_EQ(image.bytesSet, 40u);
    EXPECT_EQ(Slice(image, c.address, 40), source);
    EXPECT_EQ(image.bytes[c.address + 40], 0xFF);
    if (c.noEnd) {
      EXPECT_NE(image.note.find(std::string(c.file) + " has no end record"), std::string::npos)
          << image.note;
      EXPECT_NE(image.note.find("2 data records"), std::string::npos) << image.note;
    } else {
      EXPECT_EQ(image.note, "");
    }
  }
}

TEST(SRecordReader, BlankLinesAfterTheEndAreNoContent) {
  const HexImage image = Read("S1050000AB004F\nS9030000FC\r\n\n \t\n");
  EXPECT_EQ(image.bytesSet, 2u);
  EXPECT_EQ(image.note, "");
}

TEST(SRecordReader, RefusesEveryBrokenRule) {
  const std::string ok = "S1070000112233444E\n";     // 4 bytes at 0
  const std::string other = "S1070010112233443E\n";  // 4 bytes at 0x10
  const std::string a = "S0030000FC\n" + ok + "S5030001FB\nS9030000FC\n";
  const std::string b = "S0030000FC\n" + other + "S5030001FB\nS9030000FC\n";
  const std::vector<RefusedText> cases = {
      {"bad checksum", "S0030000FC\nS1070000112233444F\nS9030000FC\n", {"line 2", "checksum"}},
      {"count byte too large", "S1080000112233444E\nS9030000FC\n", {"line 1", "length"}},
      {"odd digits", "S1070000112233444E0\nS9030000FC\n", {"line 1", "odd"}},
      {"not hex", "S10700001122334G4E\nS9030000FC\n", {"line 1", "4G"}},
      {"reserved type", ok + "S4030000FC\nS9030000FC\n", {"line 2", "S4"}},
      {"no S", ok + "X9030000FC\n", {"line 2", "'S'"}},
      {"outside the range", "S10701FE112233444F\nS9030000FC\n", {"line 1", "0x200", "the range"}},
      {"set twice", ok + ok + "S9030000FC\n", {"line 2", "set twice"}},
      {"count record off", ok + "S5030002FA\nS9030000FC\n", {"line 2", "2", "1"}},
      {"count record with data", ok + "S504000100FA\nS9030000FC\n", {"line 2", "no data"}},
      {"data in the end record", ok + "S9040000AA51\n", {"line 2", "end record"}},
      // Neither a count nor an end: nothing tells that the file is whole.
      {"no count and no end", ok, {"no end record", "cut short"}},
      {"data after the count", ok + "S5030001FB\n" + other, {"no end record", "cut short"}},
      // Two files joined: the second would be dropped without a word.
      {"a second file after the end", a + b, {"line 5", "after the end record (line 4)"}},
      {"a record after the end", a + other, {"line 5", "after the end record"}},
      {"text after the end", a + "junk\n", {"line 5", "after the end record"}},
      {"end-of-file marker byte after the end", a + "\x1A", {"line 5", "after the end record"}},
  };
  ExpectEachRefused(ImageFormat::SRecord, cases, "in.s19");
}

// S2 and S3 addresses, a header with text, lower-case digits, LF or CR LF
// and an S6 count.
TEST(SRecordReader, ReadsEveryAddressWidth) {
  const HexImage image = Read(
      "S00F00006C70742D656570726F6D2020AB\n"
      "s20800010001020304ec\r\n"
      "S3090000010405060708D7\n"
      "S604000002F9\n"
      "S70500000000FA\n");
  EXPECT_EQ(image.bytesSet, 8u);
  EXPECT_EQ(Slice(image, 0x100, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// What the writer makes, the reader takes back, at every address width.
TEST(SRecordWriter, RoundTripsAtEveryAddressWidth) {
  std::vector<uint8_t> bytes(40);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 5 + 1);
  for (const uint32_t first : {0x0u, 0xFFF0u, 0x12340u, 0x1000000u}) {
    SCOPED_TRACE(first);
    const std::string text = FormatSRecord(bytes, first);
    const char wide = first + 39 <= 0xFFFF ? '1' : first + 39 <= 0xFFFFFF ? '2' : '3';
    EXPECT_NE(text.find(std::string("\r\nS") + wide), std::string::npos) << text;
    const HexImage image = ParseSRecord(text, "x.s19", first, 40, "the range");
    EXPECT_EQ(image.bytes, bytes);
    EXPECT_EQ(image.note, "");
  }
}

}  // namespace lpt::test
