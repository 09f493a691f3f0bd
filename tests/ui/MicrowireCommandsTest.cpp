// The Microwire read into "data93r.bin" and the erase-and-fill from Edit1, on
// a simulated 93C66 whose ORG pin follows the auxiliary line.
#include "FormFixture.h"

namespace lpt::test {
namespace {

using MicrowireCommandsTest = FormTest;

constexpr size_t kChipBytes = 512;

std::vector<std::string> Names(const std::vector<sim::MicrowireInstruction>& instructions) {
  std::vector<std::string> names;
  for (const auto& instruction : instructions) names.push_back(instruction.name);
  return names;
}

TEST_F(MicrowireCommandsTest, ReadDumpsEveryWordLowByteFirst) {
  Open("93c66");
  std::vector<uint8_t> image = Pattern(kChipBytes);
  image[0] = 0x34;  // word 0 is 0x1234
  image[1] = 0x12;
  memory() = image;
  PowerUp();
  form_.Button4Click();

  const std::vector<uint8_t> dump = ReadBytes("data93r.bin");
  ASSERT_EQ(dump.size(), kChipBytes);
  EXPECT_EQ(dump[0], 0x34);
  EXPECT_EQ(dump[1], 0x12);
  EXPECT_EQ(dump, image);
  EXPECT_TRUE(socket().pins().aux);  // ORG high: 16-bit words

  const auto instructions = MicrowireInstructions();
  ASSERT_EQ(Names(instructions), (std::vector<std::string>{"EWDS", "READ"}));
  EXPECT_EQ(instructions[1].address, 0u);
  std::vector<sim::MicrowireFrame> started;
  for (const auto& frame : sim::DecodeMicrowire(trace())) {
    if (frame.started) started.push_back(frame);
  }
  // Two opcode bits and eight address bits, then the data clocks.
  EXPECT_EQ(started[1].in.size() - 10, 256u * 16u);

  // The deselect and the pause come before anything else reaches the chip.
  const auto changes = sim::LineChanges(trace());
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes[0].line, sim::Line::CS);
  EXPECT_FALSE(changes[0].level);
  EXPECT_GE(started[0].startNs - changes[0].ns, 100 * kNsPerMs);
}

TEST_F(MicrowireCommandsTest, FillErasesAndWritesTheEditValueIntoEveryWord) {
  struct Case {
    const char* text;
    uint16_t word;
  };
  const Case cases[] = {
      {"55", 0x0055},
      {"7FFF1234", 0x1234},   // the low 16 bits
      {"123456789", 0x0000},  // nine digits overflow to 0
      {"a b", 0x0A0B},        // a skipped character keeps its place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Open("93c66");
    memory() = Pattern(kChipBytes);
    PowerUp();
    WriteBytes("data2.bin", Pattern(600, 0x99));
    form_.TextEdited(ControlId::Edit1, c.text);
    form_.Button5Click();

    for (size_t i = 0; i < kChipBytes; i += 2) {
      ASSERT_EQ(memory()[i] | (memory()[i + 1] << 8), c.word) << "word " << i / 2;
    }
    const auto instructions = MicrowireInstructions();
    ASSERT_EQ(Names(instructions), (std::vector<std::string>{"EWEN", "EWEN", "ERAL", "WRAL"}));
    EXPECT_EQ(instructions[3].data, c.word);
    EXPECT_TRUE(socket().pins().aux);
    EXPECT_EQ(FileOpenMode, OpenMode::ReadOnly);
    ResetPorts();
  }
}

TEST_F(MicrowireCommandsTest, FillStopsBeforeTheChipOnABadFileOrValue) {
  struct Case {
    const char* name;
    std::optional<size_t> fileSize;
    const char* text;
    std::optional<FileErrorKind> fileError;  // nothing: a RangeError
  };
  const Case cases[] = {
      {"511-byte file", 511, "55", FileErrorKind::ReadBeyondEnd},
      {"no file", std::nullopt, "55", FileErrorKind::NotFound},
      {"2^31", 512, "80000000", std::nullopt},
      {"2^32 - 1", 512, "FFFFFFFF", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open("93c66");
    const std::vector<uint8_t> before = Pattern(kChipBytes);
    memory() = before;
    PowerUp();
    std::filesystem::remove("data2.bin");
    if (c.fileSize) WriteBytes("data2.bin", Pattern(*c.fileSize));
    form_.TextEdited(ControlId::Edit1, c.text);

    bool rangeError = false;
    std::optional<FileErrorKind> fileError;
    try {
      form_.Button5Click();
    } catch (const FileError& error) {
      fileError = error.kind();
    } catch (const RangeError&) {
      rangeError = true;
    }
    EXPECT_EQ(fileError, c.fileError);
    EXPECT_EQ(rangeError, !c.fileError.has_value());
    // Only the deselect has happened: no instruction, ORG untouched.
    EXPECT_TRUE(MicrowireInstructions().empty());
    for (const sim::LineChange& change : sim::LineChanges(trace())) {
      EXPECT_EQ(change.line, sim::Line::CS);
    }
    EXPECT_EQ(memory(), before);
    ResetPorts();
  }
}

}  // namespace
}  // namespace lpt::test
