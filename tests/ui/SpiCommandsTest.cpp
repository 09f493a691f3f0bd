// The SPI read into "codeddata9.bin" and the write with verify from the
// content file, on a simulated 25040.
#include "FormFixture.h"

namespace lpt::test {
namespace {

using SpiCommandsTest = FormTest;

constexpr size_t kDumpBytes = 512;
constexpr size_t kChipBytes = 256;

TEST_F(SpiCommandsTest, ReadShowsTheStatusBitSevenFirst) {
  struct Case {
    const char* options;
    const char* digits;
  };
  // Block protection sits in bits 2 and 3; an empty socket reads all ones.
  const Case cases[] = {
      {"25040", "00000000"},      {"25040,bp=1", "00000100"}, {"25040,bp=2", "00001000"},
      {"25040,bp=3", "00001100"}, {"empty", "11111111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Open(c.options);
    PowerUp();
    form_.Button2Click();
    EXPECT_EQ(label(), c.digits);
    ResetPorts();
  }
}

TEST_F(SpiCommandsTest, ReadDumpsTheFirst256BytesAndReplacesTheDump) {
  Open("25040");
  memory() = Pattern(512);
  PowerUp();
  form_.Button2Click();
  EXPECT_EQ(FileOpenMode, OpenMode::ReadOnly);
  std::vector<uint8_t> expected(memory().begin(), memory().begin() + kChipBytes);
  expected.resize(kDumpBytes, 0x00);
  EXPECT_EQ(ReadBytes("codeddata9.bin"), expected);
  // One READ from address 0, and only select, clock and data moved.
  const auto frames = sim::DecodeSpi(trace());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(SpiName(frames[0].mosi.at(0)), "RDSR");
  EXPECT_EQ(SpiName(frames[1].mosi.at(0)), "READ");
  EXPECT_EQ(frames[1].mosi.at(1), 0x00);
  EXPECT_EQ(frames[1].bits, 16 + 8 * static_cast<int>(kChipBytes));
  for (const sim::LineChange& change : sim::LineChanges(trace())) {
    EXPECT_NE(change.line, sim::Line::AUX);
    EXPECT_NE(change.line, sim::Line::VCC);
  }

  memory() = Pattern(512, 0x40);
  form_.Button2Click();
  std::vector<uint8_t> second(memory().begin(), memory().begin() + kChipBytes);
  second.resize(kDumpBytes, 0x00);
  EXPECT_EQ(ReadBytes("codeddata9.bin"), second);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"codeddata9.bin"});
}

TEST_F(SpiCommandsTest, AReadOnlyDumpStaysAsItWasAfterTheChipWasRead) {
  Open("25040,bp=1");
  PowerUp();
  const std::vector<uint8_t> old = Pattern(100, 0x11);
  WriteBytes("codeddata9.bin", old);
  MakeReadOnly("codeddata9.bin");
  EXPECT_EQ(FileErrorOf([&] { form_.Button2Click(); }), FileErrorKind::AccessDenied);
  EXPECT_EQ(label(), "00000100");
  EXPECT_EQ(ReadBytes("codeddata9.bin"), old);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"codeddata9.bin"});
}

TEST_F(SpiCommandsTest, WriteTakesTheFirst256BytesOfTheContentOrTouchesNothing) {
  struct Case {
    const char* name;
    std::optional<size_t> size;  // nothing: no file
    bool folderMissing;
    std::optional<FileErrorKind> error;
  };
  const Case cases[] = {
      {"300 bytes", 300, false, std::nullopt},
      {"256 bytes", 256, false, std::nullopt},
      {"255 bytes", 255, false, FileErrorKind::ReadBeyondEnd},
      {"100 bytes", 100, false, FileErrorKind::ReadBeyondEnd},
      {"no file", std::nullopt, false, FileErrorKind::NotFound},
      {"no folder", std::nullopt, true, FileErrorKind::PathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_ = TForm1();
    Open("25040");
    const std::vector<uint8_t> before = Pattern(512, 0x5A);
    memory() = before;
    PowerUp();
    const std::vector<uint8_t> content = Pattern(c.size.value_or(0), 0x21);
    if (c.folderMissing) ContentPath = (folder_.path() / "missing" / "content.bin").string();
    if (c.size) WriteBytes(ContentPath, content);

    EXPECT_EQ(FileErrorOf([&] { form_.Button3Click(); }), c.error);
    if (c.error) {
      EXPECT_TRUE(trace().events.empty());
      EXPECT_EQ(memory(), before);
      EXPECT_EQ(label(), "Label1");
    } else {
      std::vector<uint8_t> expected(content.begin(), content.begin() + kChipBytes);
      expected.insert(expected.end(), before.begin() + kChipBytes, before.end());
      EXPECT_EQ(memory(), expected);
      EXPECT_EQ(label(), "00000000");
    }
    std::filesystem::remove(ContentPath);
    ResetPorts();
  }
}

TEST_F(SpiCommandsTest, WriteSendsTheVerifiedSequenceAndEndsProtected) {
  Open("25040,bp=3");  // WRSR 0 must lift the protection first
  PowerUp();
  const std::vector<uint8_t> content = Pattern(256, 0x33);
  WriteBytes(ContentPath, content);
  form_.Button3Click();

  EXPECT_EQ(label(), "00000000");
  EXPECT_TRUE(std::equal(content.begin(), content.end(), memory().begin()));
  EXPECT_FALSE(socket().pins().aux);
  EXPECT_TRUE(socket().pins().cs);
  EXPECT_FALSE(socket().pins().sck);

  const auto frames = sim::DecodeSpi(trace());
  std::vector<std::string> expected = {"WREN", "WRSR", "WREN", "RDSR"};
  for (int i = 0; i < 256; ++i) {
    expected.push_back("WREN");
    expected.push_back("WRITE");
  }
  for (const char* name : {"READ", "WRDI", "RDSR"}) expected.push_back(name);
  ASSERT_EQ(SpiInstructions(), expected);
  EXPECT_EQ(frames[1].mosi, (std::vector<uint8_t>{0x01, 0x00}));
  for (int i = 0; i < 256; ++i) {
    const sim::SpiFrame& write = frames[5 + 2 * i];
    ASSERT_EQ(write.mosi.size(), 3u);
    EXPECT_EQ(write.mosi[1], i);
    EXPECT_EQ(write.mosi[2], content[i]);
  }
  const sim::SpiFrame& read = frames[frames.size() - 3];
  EXPECT_EQ(read.mosi.at(1), 0x00);
  EXPECT_EQ(read.bits, 16 + 8 * 256);

  // The write-protect line is high from before the first frame until after
  // write disable, and low again for the last status read.
  std::vector<sim::LineChange> aux;
  for (const sim::LineChange& change : sim::LineChanges(trace())) {
    if (change.line == sim::Line::AUX) aux.push_back(change);
  }
  ASSERT_EQ(aux.size(), 2u);
  EXPECT_TRUE(aux[0].level);
  EXPECT_LT(aux[0].ns, frames.front().startNs);
  EXPECT_FALSE(aux[1].level);
  EXPECT_GT(aux[1].ns, frames[frames.size() - 2].endNs);
  EXPECT_LT(aux[1].ns, frames.back().startNs);
}

TEST_F(SpiCommandsTest, AChipThatIgnoresWritesShowsTheErrorAndIsProtectedAgain) {
  Open("25040,fault=writes-ignored");
  memory() = Pattern(512, 0x77);
  PowerUp();
  WriteBytes(ContentPath, Pattern(256, 0x01));
  form_.Button3Click();
  EXPECT_EQ(label(), "Ошибка");
  EXPECT_FALSE(socket().pins().aux);
  const std::vector<std::string> names = SpiInstructions();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "WRDI");
  EXPECT_EQ(names.back(), "RDSR");
}

}  // namespace
}  // namespace lpt::test
