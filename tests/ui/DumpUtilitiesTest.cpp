// The byte table, the first bytes of "data.bin" and the merge into
// "modif3.bin": what reaches Memo1 and the files.
#include <set>

#include "FormFixture.h"

namespace lpt::test {
namespace {

using DumpUtilitiesTest = FormTest;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

TEST_F(DumpUtilitiesTest, TableListsEveryByteOnceInSixteenLines) {
  Open("25040");
  form_.Button6Click();
  const std::string& text = memo();
  ASSERT_EQ(text.size(), 1312u);

  std::set<std::string> entries;
  for (int row = 0; row < 16; ++row) {
    const std::string line = text.substr(static_cast<size_t>(row) * 82, 82);
    ASSERT_EQ(line.substr(80), "\r\n") << "row " << row;
    std::set<char> oddFirst, evenFirst;
    for (int column = 0; column < 16; ++column) {
      const std::string entry = line.substr(static_cast<size_t>(column) * 5, 5);
      ASSERT_EQ(entry.substr(0, 2), " $") << entry;
      ASSERT_EQ(entry[4], ',') << entry;
      ASSERT_TRUE(IsHexDigit(entry[2]) && IsHexDigit(entry[3])) << entry;
      entries.insert(entry.substr(2, 2));
      (column % 2 == 0 ? oddFirst : evenFirst).insert(entry[2]);  // columns count from 1
      // Every entry of a column ends in the column's digit.
      EXPECT_EQ(entry[3], text[static_cast<size_t>(column) * 5 + 3]) << "row " << row;
    }
    EXPECT_EQ(oddFirst.size(), 1u) << "row " << row;
    EXPECT_EQ(evenFirst.size(), 1u) << "row " << row;
  }
  EXPECT_EQ(entries.size(), 256u);
}

TEST_F(DumpUtilitiesTest, QuintCodeShowsTheFirst18BytesOnOneLine) {
  Open("25040");
  std::vector<uint8_t> data(256, 0xEE);
  const uint8_t first[] = {0x00, 0x1F, 0xA0};
  std::copy(std::begin(first), std::end(first), data.begin());
  for (size_t i = 3; i < 18; ++i) data[i] = static_cast<uint8_t>(i);
  WriteBytes("data.bin", data);
  form_.Button8Click();
  const std::string& text = memo();
  ASSERT_EQ(text.size(), 90u);
  EXPECT_EQ(text.substr(0, 15), " $00, $1F, $A0,");
  EXPECT_EQ(text.substr(75), " $0F, $10, $11,");
  EXPECT_EQ(text.find("EE"), std::string::npos);
}

TEST_F(DumpUtilitiesTest, QuintCodeNeedsAWhole256ByteFileAndKeepsTheMemoOtherwise) {
  Open("25040");
  for (size_t size : {size_t{18}, size_t{255}}) {
    SCOPED_TRACE(size);
    WriteBytes("data.bin", Pattern(size));
    EXPECT_EQ(FileErrorOf([&] { form_.Button8Click(); }), FileErrorKind::ReadBeyondEnd);
    EXPECT_EQ(memo(), "Memo1");
  }
}

TEST_F(DumpUtilitiesTest, AReadOnlyDataFileOpensOnlyAfterAnSpiCommand) {
  Open("25040");
  WriteBytes("data.bin", Pattern(256));
  MakeReadOnly("data.bin");
  EXPECT_EQ(FileErrorOf([&] { form_.Button8Click(); }), FileErrorKind::AccessDenied);
  EXPECT_EQ(memo(), "Memo1");

  PowerUp();
  form_.Button2Click();
  form_.Button8Click();
  EXPECT_EQ(memo().substr(0, 10), " $03, $0A,");
}

// The error box names a folder as one, for an input and for an output.
TEST_F(DumpUtilitiesTest, AFolderWhereADumpBelongsIsNamedAsOne) {
  Open("25040");
  std::filesystem::create_directory("data.bin");
  std::filesystem::create_directory("modif3.bin");
  WriteBytes("uncoded8.bin", Pattern(256));
  WriteBytes("uncoded.bin", Pattern(256));
  for (const auto& [click, name] :
       {std::pair<std::function<void()>, std::string>{[&] { form_.Button8Click(); }, "data.bin"},
        {[&] { form_.Button9Click(); }, "modif3.bin"}}) {
    try {
      click();
      ADD_FAILURE() << name << " taken for a file";
    } catch (const FileError& error) {
      EXPECT_EQ(error.kind(), FileErrorKind::NotAFile);
      EXPECT_EQ(std::string(error.what()), name + " is a folder, not a file");
    }
  }
  EXPECT_EQ(memo(), "Memo1");
  EXPECT_TRUE(std::filesystem::is_empty("modif3.bin"));
}

TEST_F(DumpUtilitiesTest, MergeTakes32BytesOfOneDumpAndTheRestOfTheOther) {
  Open("25040");
  const std::vector<uint8_t> head = Pattern(300, 0x10), tail = Pattern(256, 0x80);
  WriteBytes("uncoded8.bin", head);
  WriteBytes("uncoded.bin", tail);
  form_.Button9Click();
  std::vector<uint8_t> expected(head.begin(), head.begin() + 32);
  expected.insert(expected.end(), tail.begin() + 32, tail.end());
  EXPECT_EQ(ReadBytes("modif3.bin"), expected);

  // One file under both names: a copy of its first 256 bytes.
  std::filesystem::remove("uncoded.bin");
  std::filesystem::create_hard_link("uncoded8.bin", "uncoded.bin");
  form_.Button9Click();
  EXPECT_EQ(ReadBytes("modif3.bin"), std::vector<uint8_t>(head.begin(), head.begin() + 256));
}

TEST_F(DumpUtilitiesTest, MergeWritesNothingUntilBothDumpsAreRead) {
  Open("25040");
  WriteBytes("uncoded8.bin", Pattern(256));
  EXPECT_EQ(FileErrorOf([&] { form_.Button9Click(); }), FileErrorKind::NotFound);
  WriteBytes("uncoded.bin", Pattern(31));
  EXPECT_EQ(FileErrorOf([&] { form_.Button9Click(); }), FileErrorKind::ReadBeyondEnd);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"uncoded.bin", "uncoded8.bin"}));
}

}  // namespace
}  // namespace lpt::test
