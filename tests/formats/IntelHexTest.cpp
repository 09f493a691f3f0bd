// The Intel HEX reader and writer: a file as objcopy writes it, the address
// records, and every rule a file can break.
#include <gtest/gtest.h>

#include "RecordCases.h"
#include "formats/IntelHex.h"

namespace lpt::test {

namespace {

// 32 bytes of 0x11 at 0 in two records, then the end-of-file record.
const std::string kImage =
    ":1000000011111111111111111111111111111111E0\n"
    ":1000100011111111111111111111111111111111D0\n"
    ":00000001FF\n";
const std::string kData = kImage.substr(0, kImage.find(":00000001FF"));

}  // namespace

TEST(IntelHexReader, TakesWhatObjcopyWrites) {
  const std::vector<uint8_t> source = FixtureBytes("source.bin");
  const HexImage image = ParseIntelHex(Fixture("objcopy.hex"), "objcopy.hex", 0, 512, "the range");
  EXPECT_EQ(image.bytesSet, 40u);
  EXPECT_EQ(std::vector<uint8_t>(image.bytes.begin(), image.bytes.begin() + 40), source);
  EXPECT_EQ(image.bytes[40], 0xFF);
}

// Segment and linear addresses move the records; a start address is no
// memory; blank lines after the end are no content.
TEST(IntelHexReader, AddressRecordsPlaceTheData) {
  const HexImage image = ParseIntelHex(
      ":020000020010EC\n"      // extended segment 0x0010: base 0x100
      ":02000000AABB99\n"      // 0x100, 0x101
      ":020000040000FA\n"      // extended linear 0: base 0
      ":01001000559A\n"        // 0x010
      ":0400000500000000F7\n"  // start linear address
      ":00000001FF\n\r\n \n",
      "a.hex", 0, 512, "the range");
  EXPECT_EQ(image.bytesSet, 3u);
  EXPECT_EQ(image.bytes[0x100], 0xAA);
  EXPECT_EQ(image.bytes[0x101], 0xBB);
  EXPECT_EQ(image.bytes[0x010], 0x55);
  EXPECT_TRUE(image.taken[0x010]);
  EXPECT_FALSE(image.taken[0x011]);
}

TEST(IntelHexReader, RefusesEveryBrokenRule) {
  const std::vector<RefusedText> cases = {
      {"bad checksum",
       ":10000000111111111111111111111111111111110F\n:00000001FF\n",
       {"line 1", "checksum"}},
      {"no colon", "10000000\n", {"line 1", "':'"}},
      {"odd digits", ":00000001FF0\n", {"line 1", "odd"}},
      {"not hex", ":0100000G11EE\n:00000001FF\n", {"line 1", "0G"}},
      {"length off", ":0200000011EE\n:00000001FF\n", {"line 1", "length"}},
      {"outside the range", ":0102000011EC\n:00000001FF\n", {"line 1", "0x200", "the range"}},
      {"set twice", kData + ":0100000011EE\n:00000001FF\n", {"line 3", "set twice"}},
      {"unknown type", ":00000006FA\n:00000001FF\n", {"line 1", "type"}},
      {"cut short", kData, {"no end-of-file record", "cut short"}},
      {"record after the end", kImage + ":0100000011EE\n", {"line 4", "after the end-of-file"}},
      {"garbage after the end", kImage + "junk\n", {"line 4", "after the end-of-file"}},
      {"end-of-file marker byte", kImage + "\x1A", {"line 4", "after the end-of-file"}},
      {"end record with data", kData + ":01000001AA54\n", {"line 3", "carries no data"}},
      {"end record with an address", kData + ":00010001FE\n", {"line 3", "address 0000"}},
      {"extended linear address of 1 byte", ":0100000400FB\n" + kImage, {"line 1", "2 bytes"}},
      {"extended segment address of 3 bytes",
       ":03000002000000FB\n" + kImage,
       {"line 1", "2 bytes"}},
      {"start address of 2 bytes", ":020000050000F9\n" + kImage, {"line 1", "4 bytes"}},
      {"empty data record", ":0000000000\n" + kImage, {"line 1", "no data"}},
  };
  ExpectEachRefused(ImageFormat::IntelHex, cases, "in.hex");
}

// Records never cross a 64 KiB boundary: the writer puts an extended linear
// address record where the upper half changes, and the reader follows it.
TEST(IntelHexWriter, RoundTripsAcrossA64KiBBoundary) {
  std::vector<uint8_t> bytes(40);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 5 + 1);
  const std::string text = FormatIntelHex(bytes, 0xFFF0);
  EXPECT_NE(text.find(":020000040001F9\r\n"), std::string::npos) << text;
  const HexImage image = ParseIntelHex(text, "x.hex", 0xFFF0, 40, "the range");
  EXPECT_EQ(image.bytes, bytes);
  EXPECT_EQ(image.bytesSet, 40u);
}

}  // namespace lpt::test
