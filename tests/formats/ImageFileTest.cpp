// Image files of a chip range: the format a name chooses, a binary image
// fitted to the range, 16-bit words in the file's byte order, and a text
// image that must set whole words.
#include <gtest/gtest.h>

#include "RecordCases.h"
#include "formats/ImageFile.h"
#include "support/TempFolder.h"

namespace lpt::test {

namespace {

ChipPlan Plan(const char* chip, std::optional<int> org = std::nullopt) {
  return PlanChip(PartChoice{chip, org});
}

class ImageFileTest : public TempFolderTest {
 protected:
  // The UsageError message of loading name, or "" when it loads.
  std::string Refusal(const std::string& name, const ImageOptions& options, const ChipPlan& plan) {
    try {
      LoadImage(PathOf(name), options, plan);
    } catch (const UsageError& error) {
      return error.what();
    }
    return "";
  }
};

}  // namespace

TEST(ImageFormatChoice, ExtensionOrFormatChooses) {
  struct Case {
    const char* path;
    std::optional<std::string> format;
    ImageFormat expected;
  };
  const Case cases[] = {
      {"a.bin", std::nullopt, ImageFormat::Binary},
      {"a", std::nullopt, ImageFormat::Binary},
      {"a.HEX", std::nullopt, ImageFormat::IntelHex},
      {"a.ihx", std::nullopt, ImageFormat::IntelHex},
      {"a.ihex", std::nullopt, ImageFormat::IntelHex},
      {"a.s19", std::nullopt, ImageFormat::SRecord},
      {"a.s28", std::nullopt, ImageFormat::SRecord},
      {"a.S37", std::nullopt, ImageFormat::SRecord},
      {"a.srec", std::nullopt, ImageFormat::SRecord},
      {"a.mot", std::nullopt, ImageFormat::SRecord},
      {"a.hex", "bin", ImageFormat::Binary},
      {"a.bin", "srec", ImageFormat::SRecord},
      {"a.txt", "ihex", ImageFormat::IntelHex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ImageOptions options;
    options.format = c.format;
    EXPECT_EQ(FormatFor(options, c.path), c.expected);
  }
}

// A binary image is the range's size, or --pad / --truncate says what to do.
TEST_F(ImageFileTest, BinaryImagesFitTheRange) {
  const ChipPlan plan = Plan("25040");
  MakeFile("short.bin", std::vector<uint8_t>(100, 0x22));
  MakeFile("long.bin", Pattern(600));
  MakeFile("exact.bin", Pattern(512));
  EXPECT_EQ(LoadImage(PathOf("exact.bin"), {}, plan).bytes, Pattern(512));
  const std::string shortMessage = Refusal("short.bin", {}, plan);
  for (const char* word : {"100 bytes", "25040 holds 512", "--pad"}) {
    EXPECT_NE(shortMessage.find(word), std::string::npos) << shortMessage;
  }
  const std::string longMessage = Refusal("long.bin", {}, plan);
  for (const char* word : {"600 bytes", "--truncate"}) {
    EXPECT_NE(longMessage.find(word), std::string::npos) << longMessage;
  }

  ImageOptions pad;
  pad.pad = true;
  std::vector<uint8_t> padded(512, 0xFF);
  std::fill(padded.begin(), padded.begin() + 100, 0x22);
  EXPECT_EQ(LoadImage(PathOf("short.bin"), pad, plan).bytes, padded);
  ImageOptions truncate;
  truncate.truncate = true;
  std::vector<uint8_t> cut = Pattern(600);
  cut.resize(512);
  const LoadedImage image = LoadImage(PathOf("long.bin"), truncate, plan);
  EXPECT_EQ(image.bytes, cut);
  EXPECT_TRUE(image.whole());
}

// A file holds each 16-bit word low byte first, or high byte first with
// --word-order be; in memory the image is always in chip order.
TEST_F(ImageFileTest, WordOrderIsTheFilesOwn) {
  for (const char* file : {"w.bin", "w.hex", "w.s19"}) {
    SCOPED_TRACE(file);
    ChipPlan plan = Plan("93C46");
    RangeChoice range;
    range.wordOrder = "be";
    PlanRange(plan, range);
    const std::vector<uint8_t> chip = Pattern(128);
    SaveImage(PathOf(file), {}, plan, chip);
    EXPECT_EQ(LoadImage(PathOf(file), {}, plan).bytes, chip);
    if (std::string(file) == "w.bin") {
      const std::vector<uint8_t> inFile = Contents(PathOf(file));
      EXPECT_EQ(inFile[0], chip[1]);
      EXPECT_EQ(inFile[1], chip[0]);
    }
  }
}

// The chip has no byte write in x16: a text image sets whole words.
TEST_F(ImageFileTest, TextImagesSetWholeWordsAndSomething) {
  const std::string half = "S1040010AA41\nS9030000FC\n";  // 0x010 alone
  MakeFile("half.s19", std::vector<uint8_t>(half.begin(), half.end()));
  const std::string message = Refusal("half.s19", {}, Plan("93C66"));
  for (const char* word : {"0x10", "0x11", "16-bit", "--pad"}) {
    EXPECT_NE(message.find(word), std::string::npos) << message;
  }
  EXPECT_EQ(Refusal("half.s19", {}, Plan("93C66", 8)), "");

  const std::string none = ":00000001FF\n";
  MakeFile("none.hex", std::vector<uint8_t>(none.begin(), none.end()));
  EXPECT_NE(Refusal("none.hex", {}, Plan("25040")).find("sets no byte"), std::string::npos);
}

// A file that ends on its count record is taken, and the image says so.
TEST_F(ImageFileTest, TheReadersNoteReachesTheImage) {
  MakeFile("cat.s19", FixtureBytes("srec_cat-no-start.s19"));
  const LoadedImage image = LoadImage(PathOf("cat.s19"), {}, Plan("25040"));
  EXPECT_EQ(image.bytesSet, 40u);
  EXPECT_NE(image.note.find("no end record"), std::string::npos) << image.note;
  MakeFile("obj.srec", FixtureBytes("objcopy.srec"));
  EXPECT_EQ(LoadImage(PathOf("obj.srec"), {}, Plan("25040")).note, "");
}

}  // namespace lpt::test
