// The workbench's buffer without a chip: edits and their history, the
// selection, files in and out, the title and the unsaved-edit prompt, the
// part picker.
#include <gtest/gtest.h>

#include "formats/IntelHex.h"
#include "program/ExitCodes.h"
#include "support/Checksums.h"
#include "support/TextParse.h"
#include "workbench/WorkbenchFixture.h"

namespace lpt::workbench {
namespace {

TEST(ImageBufferTest, UndoAndRedoRestoreBytesMarksAndTheSavedState) {
  ImageBuffer buffer;
  buffer.Reset(std::vector<uint8_t>(32, 0x11));
  buffer.Fill(4, 4, 0x22);
  buffer.Set(5, 0x30);
  buffer.Set(5, 0x33, true);  // joins the step before
  buffer.Set(6, 0x22);        // no change, no step
  EXPECT_TRUE(buffer.Modified());
  ASSERT_TRUE(buffer.Undo());
  EXPECT_EQ(buffer.at(5), 0x22);
  ASSERT_TRUE(buffer.Undo());
  EXPECT_FALSE(buffer.CanUndo());
  EXPECT_EQ(buffer.bytes(), std::vector<uint8_t>(32, 0x11));
  EXPECT_EQ(buffer.EditedCount(), 0u);
  EXPECT_FALSE(buffer.Modified());  // back where it was opened

  ASSERT_TRUE(buffer.Redo());
  EXPECT_EQ(buffer.EditedCount(), 4u);
  buffer.MarkSaved();
  EXPECT_FALSE(buffer.Modified());
  EXPECT_EQ(buffer.EditedCount(), 0u);
  ASSERT_TRUE(buffer.Undo());
  EXPECT_TRUE(buffer.Modified());  // undone past the save
  // A new edit drops the step that could be redone.
  buffer.Set(0, 0x00);
  EXPECT_FALSE(buffer.CanRedo());
  // A fill past the end stops at the end.
  buffer.Fill(30, 10, 0x44);
  EXPECT_EQ(buffer.at(31), 0x44);
  EXPECT_EQ(buffer.size(), 32u);
}

TEST(ImageBufferTest, NextDifferenceWrapsRound) {
  ImageBuffer buffer;
  buffer.Reset(std::vector<uint8_t>(16, 0));
  EXPECT_FALSE(buffer.NextDifference(0));
  std::vector<uint8_t> other(16, 0);
  other[3] = other[12] = 1;
  buffer.SetDifferences(other);
  EXPECT_EQ(buffer.NextDifference(3), 12u);
  EXPECT_EQ(buffer.NextDifference(12), 3u);
  EXPECT_EQ(buffer.DifferenceCount(), 2u);
}

// Typed digits: one undo step a byte; other keys are no edit.
TEST_F(WorkbenchTest, TypedDigitsAreOneUndoStepAByte) {
  workbench.MoveCursor(0x10);
  EXPECT_FALSE(workbench.TypeHexDigit('g'));
  for (char digit : std::string("12ab")) EXPECT_TRUE(workbench.TypeHexDigit(digit));
  EXPECT_EQ(workbench.buffer().at(0x10), 0x12);
  EXPECT_EQ(workbench.buffer().at(0x11), 0xAB);
  EXPECT_EQ(workbench.cursor(), 0x12u);
  workbench.Undo();
  EXPECT_EQ(workbench.buffer().at(0x11), 0xFF);
  EXPECT_EQ(workbench.buffer().at(0x10), 0x12);
  workbench.Redo();
  EXPECT_EQ(workbench.buffer().at(0x11), 0xAB);
  EXPECT_TRUE(Contains(workbench.Title(), "untitled * - 25040"));

  // In the word view of a 16-bit part four digits make a word, high digit
  // first, stored low byte first.
  view.unsavedAnswer = UnsavedAnswer::Discard;
  ASSERT_TRUE(workbench.ChoosePart(RowOf(workbench.parts(), {"93C46", 16})));
  workbench.MoveCursor(3);
  for (char digit : std::string("12a")) EXPECT_TRUE(workbench.TypeHexDigit(digit, true));
  EXPECT_EQ(workbench.cursor(), 3u);
  EXPECT_TRUE(workbench.TypeHexDigit('b', true));
  EXPECT_EQ(workbench.buffer().at(2), 0xAB);
  EXPECT_EQ(workbench.buffer().at(3), 0x12);
  EXPECT_EQ(workbench.cursor(), 4u);
  workbench.Undo();
  EXPECT_EQ(workbench.buffer().bytes(), std::vector<uint8_t>(128, 0xFF));
}

TEST_F(WorkbenchTest, GoToAndFillRefuseBadNumbersPlainly) {
  EXPECT_TRUE(workbench.GoTo("0x1ff"));
  EXPECT_EQ(workbench.cursor(), 0x1FFu);
  EXPECT_FALSE(workbench.GoTo("0x200"));
  EXPECT_EQ(workbench.lastFailure().exitCode, kExitUsage);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_TRUE(Contains(view.boxes[0], "address \"0x200\": expected a number from 0 to 0x1FF"))
      << view.boxes[0];
  EXPECT_FALSE(workbench.FillSelection("256"));
  EXPECT_EQ(view.boxes.size(), 2u);
  EXPECT_FALSE(workbench.buffer().Modified());
  // A selection dragged backwards covers the same bytes.
  workbench.MoveCursor(0x30);
  workbench.MoveCursor(0x2C, true);
  EXPECT_EQ(workbench.selection().first, 0x2Cu);
  EXPECT_EQ(workbench.selection().count, 5u);
  EXPECT_EQ(workbench.CursorText(), "0x002C..0x0030: 5 bytes");
  workbench.MoveCursor(0x1FF);
  EXPECT_EQ(workbench.CursorText(), "0x01FF: 0xFF");
}

// Save and open again, in each format: the same bytes, the title with the
// file's name and no mark; a 16-bit part saved high byte first swaps each
// word in the file and nowhere else.
TEST_F(WorkbenchTest, OpenAndSaveRoundTripInEveryFormat) {
  for (const std::string name : {"image.bin", "image.hex", "image.s19"}) {
    SCOPED_TRACE(name);
    TestView otherView;
    Workbench other(otherView);
    other.Select(0, 512);
    ASSERT_TRUE(other.FillSelection("0x5A"));
    other.MoveCursor(0x1FF);
    other.TypeHexDigit('0');
    other.TypeHexDigit('1');
    ASSERT_TRUE(other.SaveAs(File(name)));
    EXPECT_EQ(other.Title(), name + " - 25040 - lpt-eeprom workbench");
    EXPECT_EQ(other.buffer().EditedCount(), 0u);

    view.unsavedAnswer = UnsavedAnswer::Discard;
    ASSERT_TRUE(workbench.Open(File(name)));
    EXPECT_EQ(workbench.buffer().bytes(), other.buffer().bytes());
    EXPECT_EQ(workbench.Title(), name + " - 25040 - lpt-eeprom workbench");
  }
  EXPECT_TRUE(ReadBytes(File("image.hex")).size() > 512);
  EXPECT_EQ(ReadBytes(File("image.bin")).size(), 512u);

  ASSERT_TRUE(workbench.ChoosePart(RowOf(workbench.parts(), {"93C46", 16})));
  workbench.MoveCursor(0);
  for (char digit : std::string("1234")) workbench.TypeHexDigit(digit);
  workbench.SetBigEndianWords(true);
  ASSERT_TRUE(workbench.SaveAs(File("words.bin")));
  const std::vector<uint8_t> file = ReadBytes(File("words.bin"));
  ASSERT_EQ(file.size(), 128u);
  EXPECT_EQ(file[0], 0x34);
  EXPECT_EQ(file[1], 0x12);
  ASSERT_TRUE(workbench.Open(File("words.bin")));
  EXPECT_EQ(workbench.buffer().at(0), 0x12);
  EXPECT_EQ(workbench.buffer().at(1), 0x34);
}

// A 16-bit part held high byte first: every CRC-32 the workbench shows
// (the status line, the save and open lines, the chip operations' lines) is
// that of the file's bytes, so that it matches what crc32 says of the file.
TEST_F(WorkbenchTest, TheCrc32IsTheFilesInEitherWordOrder) {
  const auto crcText = [](const std::vector<uint8_t>& bytes) {
    return "CRC-32 " + HexText(Crc32(bytes), 8);
  };
  std::vector<uint8_t> image(128);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 5 + 1);
  UsePart({"93C46", 16}, image);
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "high byte first" : "low byte first");
    workbench.SetBigEndianWords(big);
    Run(Operation::Read);
    ASSERT_EQ(workbench.buffer().bytes(), image);
    ASSERT_TRUE(workbench.SaveAs(File("words.bin")));
    const std::vector<uint8_t> file = ReadBytes(File("words.bin"));
    ASSERT_EQ(file.size(), 128u);
    EXPECT_EQ(file == image, !big);
    EXPECT_TRUE(Contains(lastLog(), crcText(file))) << lastLog();
    EXPECT_TRUE(Contains(workbench.StatusText(), crcText(file))) << workbench.StatusText();
    ASSERT_TRUE(workbench.Open(File("words.bin")));
    EXPECT_TRUE(Contains(lastLog(), crcText(file))) << lastLog();
    Run(Operation::Read);
    EXPECT_TRUE(Contains(lastLog(), crcText(file))) << lastLog();
    Run(Operation::Verify);
    EXPECT_TRUE(Contains(lastLog(), crcText(file))) << lastLog();
  }
}

// A file of another size or with records outside the part: taken as far as
// it fits with a note, or refused with the reader's message.
TEST_F(WorkbenchTest, FilesThatDoNotFitThePartAreNotedOrRefused) {
  WriteBytes(File("short.bin"), std::vector<uint8_t>(100, 0x00));
  ASSERT_TRUE(workbench.Open(File("short.bin")));
  EXPECT_TRUE(Contains(lastLog(), "the file is 100 bytes, the rest is 0xFF")) << lastLog();
  EXPECT_EQ(workbench.buffer().at(99), 0x00);
  EXPECT_EQ(workbench.buffer().at(100), 0xFF);

  const std::string far = FormatIntelHex(std::vector<uint8_t>(4, 0), 0x1000);
  WriteBytes(File("far.hex"), std::vector<uint8_t>(far.begin(), far.end()));
  EXPECT_FALSE(workbench.Open(File("far.hex")));
  EXPECT_EQ(workbench.lastFailure().exitCode, kExitUsage);
  EXPECT_FALSE(workbench.Open(File("missing.bin")));
  EXPECT_EQ(workbench.lastFailure().exitCode, kExitFileError);
  EXPECT_TRUE(Contains(view.boxes.back(), "missing.bin")) << view.boxes.back();
  EXPECT_EQ(workbench.filePath(), File("short.bin"));  // still the file that was opened
}

// Compared with a file: the bytes that differ are marked.
TEST_F(WorkbenchTest, ComparingWithAFileMarksItsDifferences) {
  std::vector<uint8_t> file(512, 0xFF);
  file[7] = file[300] = 0;
  WriteBytes(File("other.bin"), file);
  ASSERT_TRUE(workbench.Compare(File("other.bin")));
  EXPECT_EQ(workbench.buffer().DifferenceCount(), 2u);
  EXPECT_TRUE(Contains(lastLog(), "differs from the buffer in 2 of 512 bytes; first at 0x0007"))
      << lastLog();
  EXPECT_TRUE(workbench.NextDifference());
  EXPECT_EQ(workbench.cursor(), 7u);
  EXPECT_FALSE(workbench.buffer().Modified());
}

// Unsaved edits: the prompt before closing, opening and changing the part;
// "stay" keeps everything, "save" saves where the view says, "discard" goes on.
TEST_F(WorkbenchTest, UnsavedEditsAreAskedAboutFirst) {
  EXPECT_TRUE(workbench.MayClose());
  EXPECT_TRUE(view.unsavedQuestions.empty());
  workbench.TypeHexDigit('0');

  view.unsavedAnswer = UnsavedAnswer::Stay;
  EXPECT_FALSE(workbench.MayClose());
  WriteBytes(File("other.bin"), std::vector<uint8_t>(512, 0));
  EXPECT_FALSE(workbench.Open(File("other.bin")));
  EXPECT_FALSE(workbench.ChoosePart(RowOf(workbench.parts(), {"25640", {}})));
  EXPECT_EQ(view.unsavedQuestions.size(), 3u);
  EXPECT_EQ(workbench.buffer().at(0), 0x0F);
  EXPECT_EQ(std::string(workbench.plan().chip.name), "25040");

  view.unsavedAnswer = UnsavedAnswer::Save;
  view.savePath = File("saved.bin");
  EXPECT_TRUE(workbench.MayClose());
  EXPECT_EQ(ReadBytes(File("saved.bin")).at(0), 0x0F);
  EXPECT_FALSE(workbench.buffer().Modified());

  workbench.TypeHexDigit('1');
  view.unsavedAnswer = UnsavedAnswer::Discard;
  EXPECT_TRUE(workbench.ChoosePart(RowOf(workbench.parts(), {"25640", {}})));
  EXPECT_EQ(workbench.buffer().bytes(), std::vector<uint8_t>(8192, 0xFF));
  EXPECT_EQ(view.unsavedQuestions.size(), 5u);
}

// The port as the command line and the settings write it, and what a
// session is asked for.
TEST(PortSettingTest, PortTextsRoundTrip) {
  struct Case {
    std::string text;
    PortSetting::Kind kind;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"auto", PortSetting::Kind::Auto, ""},
      {"ppdev:/dev/parport1", PortSetting::Kind::Ppdev, "/dev/parport1"},
      {"sim:25640,image=a:b.bin", PortSetting::Kind::Sim, "25640,image=a:b.bin"},
      {"SIM", PortSetting::Kind::Sim, ""},
  };
  for (const Case& c : cases) {
    const PortSetting port = PortSettingFrom(c.text);
    EXPECT_EQ(port.kind, c.kind) << c.text;
    EXPECT_EQ(port.detail, c.detail) << c.text;
    EXPECT_EQ(Lower(PortText(port)), Lower(c.text));
  }
  EXPECT_EQ(PortSettingFrom("usb").kind, PortSetting::Kind::Auto);
  const SessionOptions direct = SessionOptionsFor({PortSetting::Kind::Direct, "0x278"});
  EXPECT_EQ(direct.port, std::optional<std::string>("direct"));
  EXPECT_EQ(direct.base, std::optional<std::string>("0x278"));
}

// Every catalogue part is offered; a part with an ORG pin once for each
// organisation; the search finds by number and by the other number.
TEST(PartRowsTest, EveryCataloguePartIsOfferedAndFound) {
  const std::vector<PartRow> rows = PartRows();
  for (const ChipInfo& chip : kCatalogue) {
    EXPECT_LT(RowOf(rows, {std::string(chip.name), {}}), rows.size()) << chip.name;
  }
  const std::vector<size_t> found = FindParts(rows, "93c66");
  std::vector<std::string> labels;
  for (size_t row : found) labels.push_back(rows[row].label);
  EXPECT_EQ(labels, (std::vector<std::string>{"93C66 (93C66C) x16, 256 words",
                                              "93C66 (93C66C) x8, 512 bytes",
                                              "93C66A x8, 512 bytes", "93C66B x16, 256 words"}));
  ASSERT_EQ(FindParts(rows, "95640").size(), 1u);
  EXPECT_EQ(rows[FindParts(rows, "95640")[0]].part.chip, "25640");
  EXPECT_EQ(FindParts(rows, "").size(), rows.size());
  for (const PartRow& row : rows) EXPECT_NO_THROW(PlanChip(row.part)) << row.label;
}

}  // namespace
}  // namespace lpt::workbench
