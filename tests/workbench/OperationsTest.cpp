// The chip operations of the workbench, run on its worker thread against
// the simulated socket: what the chip model ends up holding, the buffer's
// marks, the log and the boxes.
#include <gtest/gtest.h>

#include <algorithm>

#include "program/ExitCodes.h"
#include "support/Checksums.h"
#include "support/TextParse.h"
#include "workbench/WorkbenchFixture.h"

namespace lpt::workbench {
namespace {

// A read fills the buffer with the model's image, for a byte-wide SPI part
// and for a 16-bit Microwire part (chip order, low byte first), and the log
// names the part, the port, the profile, the time and the outcome.
TEST_F(WorkbenchTest, ReadFillsTheBufferWithTheModelsImage) {
  const std::vector<PartChoice> parts = {{"25040", {}}, {"93C66", 16}, {"93C46", 8}};
  for (const PartChoice& part : parts) {
    SCOPED_TRACE(part.chip);
    const std::vector<uint8_t> image = Pattern(FindChip(part.chip)->sizeBytes);
    UsePart(part, image);
    Run(Operation::Read);
    EXPECT_EQ(workbench.buffer().bytes(), image);
    EXPECT_FALSE(workbench.buffer().Modified());
    EXPECT_EQ(workbench.lastFailure().exitCode, 0);
    const std::string line = lastLog();
    EXPECT_TRUE(Contains(line, "read the " + part.chip)) << line;
    EXPECT_TRUE(Contains(line, "on sim:" + part.chip)) << line;
    EXPECT_TRUE(Contains(line, "profile fast")) << line;
    EXPECT_TRUE(Contains(line, "read " + std::to_string(image.size()) + " bytes (")) << line;
    EXPECT_TRUE(
        Contains(workbench.StatusText(), std::to_string(image.size()) + " bytes, CRC-32 0x"));
    EXPECT_FALSE(powered());
    EXPECT_TRUE(view.boxes.empty());
    ResetPorts();
  }
}

// Reading in passes: through a clean socket they agree and say so; through
// a contact that opens now and then the buffer holds their majority, the
// unstable bytes alone are marked, the log has the stability map and the
// failure is the command line's (exit code 1).
TEST_F(WorkbenchTest, ReadInPassesMarksTheUnstableBytes) {
  const std::vector<uint8_t> image = Pattern(512);
  workbench.SetPasses(3);
  UsePart({"25040", {}}, image);
  Run(Operation::Read);
  EXPECT_EQ(workbench.buffer().bytes(), image);
  EXPECT_TRUE(Contains(lastLog(), "3 passes agreed")) << lastLog();
  ResetPorts();

  UsePart({"25040", {}}, image, ",open-rate=0.0005,open-samples=2,seed=3");
  Run(Operation::Read);
  EXPECT_EQ(workbench.lastFailure().exitCode, kExitVerifyMismatch);
  EXPECT_TRUE(Contains(workbench.lastFailure().message, "the passes disagree")) << lastLog();
  EXPECT_EQ(workbench.buffer().bytes(), image) << "the majority of three";
  uint32_t marked = 0;
  for (uint32_t at = 0; at < 512; ++at) marked += workbench.buffer().Differs(at) ? 1 : 0;
  EXPECT_GT(marked, 0u);
  EXPECT_TRUE(workbench.buffer().Differs(0x029));
  bool mapped = false;
  for (const LogLine& line : workbench.log()) mapped = mapped || Contains(line.text, "0x029: ");
  EXPECT_TRUE(mapped);
  EXPECT_FALSE(powered());
  ResetPorts();
}

// Typing two hex digits and filling a selection, then writing: the model
// changes in exactly those bytes, the read-back agrees, and the edit marks
// go once the chip holds the edits.
TEST_F(WorkbenchTest, AnEditThenWriteChangesExactlyTheEditedBytes) {
  const std::vector<uint8_t> image = Pattern(512);
  UsePart({"25040", {}}, image);
  Run(Operation::Read);
  workbench.MoveCursor(0x1F3);
  EXPECT_TRUE(workbench.TypeHexDigit('a'));
  EXPECT_TRUE(workbench.TypeHexDigit('5'));
  EXPECT_EQ(workbench.cursor(), 0x1F4u);
  workbench.Select(0x20, 8);
  EXPECT_TRUE(workbench.FillSelection("0"));
  EXPECT_EQ(workbench.buffer().EditedCount(), 9u);
  EXPECT_TRUE(workbench.buffer().Edited(0x1F3));

  Run(Operation::Write);
  std::vector<uint8_t> expected = image;
  expected[0x1F3] = 0xA5;
  std::fill(expected.begin() + 0x20, expected.begin() + 0x28, 0x00);
  EXPECT_EQ(memory(), expected);
  EXPECT_EQ(workbench.buffer().EditedCount(), 0u);
  EXPECT_EQ(workbench.buffer().DifferenceCount(), 0u);
  EXPECT_TRUE(Contains(lastLog(), "wrote and verified 512 bytes")) << lastLog();
  EXPECT_FALSE(powered());
  EXPECT_TRUE(view.boxes.empty());
  // A simulated socket is a test bench: nobody is asked before a change.
  EXPECT_TRUE(view.questions.empty());
}

// A chip that reads one bit wrong: verify marks that byte alone, "next
// difference" lands on it, and the failure is the command line's mismatch
// (exit code 1) with the first address, in the log and in a box.
TEST_F(WorkbenchTest, VerifyMarksTheBytesABadBitChipGetsWrong) {
  const std::vector<uint8_t> image = Pattern(512);
  UsePart({"25040", {}}, image, ",fault=bad-bit,bad-addr=0x123,bad-bit=3");
  WriteBytes(File("wanted.bin"), image);
  ASSERT_TRUE(workbench.Open(File("wanted.bin")));
  Run(Operation::Verify);
  EXPECT_EQ(workbench.buffer().DifferenceCount(), 1u);
  EXPECT_TRUE(workbench.buffer().Differs(0x123));
  EXPECT_EQ(workbench.lastFailure().exitCode, kExitVerifyMismatch);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_TRUE(Contains(view.boxes[0], "1 of 512 bytes differ")) << view.boxes[0];
  EXPECT_TRUE(Contains(view.boxes[0], "0x123")) << view.boxes[0];
  EXPECT_TRUE(workbench.log().back().failure);
  EXPECT_TRUE(workbench.NextDifference());
  EXPECT_EQ(workbench.cursor(), 0x123u);
  // The buffer is the file's; a verify changes nothing in it.
  EXPECT_EQ(workbench.buffer().bytes(), image);
}

// Erase leaves every byte 0xFF in the model, for both families, and checks
// it; the buffer stays as it was.
TEST_F(WorkbenchTest, EraseBlanksTheChipAndLeavesTheBuffer) {
  const std::vector<PartChoice> parts = {{"25040", {}}, {"93C46", 8}};
  for (const PartChoice& part : parts) {
    SCOPED_TRACE(part.chip);
    const std::vector<uint8_t> image = Pattern(FindChip(part.chip)->sizeBytes);
    UsePart(part, image);
    Run(Operation::Read);
    Run(Operation::Erase);
    EXPECT_EQ(memory(), std::vector<uint8_t>(image.size(), 0xFF));
    EXPECT_EQ(workbench.buffer().bytes(), image);
    EXPECT_TRUE(Contains(lastLog(), "erased and checked " + std::to_string(image.size())))
        << lastLog();
    EXPECT_FALSE(powered());
    ResetPorts();
  }
}

// Cancel pressed once the first chunk is written: the write stops, what was
// written stays, the socket is powered down and the log says how far it got.
TEST_F(WorkbenchTest, CancelMidWriteLeavesTheSocketPoweredDown) {
  UsePart({"25040", {}}, std::vector<uint8_t>(512, 0xFF));
  workbench.Select(0, 512);
  ASSERT_TRUE(workbench.FillSelection("0x00"));
  view.duringPost = [this] {
    const ProgressState progress = workbench.progress();
    if (progress.what == "write" && progress.done > 0) workbench.Cancel();
  };
  Run(Operation::Write);
  view.duringPost = nullptr;
  EXPECT_FALSE(powered());
  EXPECT_EQ(memory().front(), 0x00);
  EXPECT_EQ(memory().back(), 0xFF);
  EXPECT_EQ(workbench.lastFailure().exitCode, kExitInterrupted);
  const std::string line = lastLog();
  EXPECT_TRUE(Contains(line, "cancelled after ")) << line;
  EXPECT_TRUE(Contains(line, " of 512 bytes; the socket was powered down")) << line;
  EXPECT_FALSE(Contains(line, "after 0 of")) << line;
  EXPECT_FALSE(Contains(line, "after 512 of")) << line;
  EXPECT_TRUE(Contains(line, "; 0x000-0x")) << line;
  EXPECT_TRUE(Contains(line, " written, the rest holds its old content; run the write again"))
      << line;
  // The edits are not on the chip: their marks stay.
  EXPECT_EQ(workbench.buffer().EditedCount(), 512u);
  EXPECT_FALSE(workbench.Busy());
}

// The failures the command line ends with an exit code: each a log line
// and a box, with the same code.
TEST_F(WorkbenchTest, FailuresAreLoggedAndBoxedWithTheCommandLinesCodes) {
  struct Case {
    std::string port;
    Operation operation;
    int exitCode;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"empty,time=virtual", Operation::Write, kExitChipCheck, "no chip"},
      {"25040,time=virtual,fail-after=300", Operation::Read, kExitNoPortAccess, "the port failed"},
      {"25040,no-such-key=1", Operation::Read, kExitUsage, "no-such-key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    view.boxes.clear();
    workbench.SetPort({PortSetting::Kind::Sim, c.port});
    Run(c.operation);
    EXPECT_EQ(workbench.lastFailure().exitCode, c.exitCode);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_TRUE(Contains(Lower(view.boxes[0]), c.says)) << view.boxes[0];
    EXPECT_TRUE(workbench.log().back().failure);
    EXPECT_TRUE(Contains(lastLog(), "[exit code " + std::to_string(c.exitCode) + "]"));
    ResetPorts();
  }
}

// Detect on a socket that holds another part than the one chosen: the log
// gives the findings and that part is chosen; an empty socket ends as the
// command line's does, exit code 5, in a box.
TEST_F(WorkbenchTest, DetectChoosesThePartTheSocketHolds) {
  std::vector<uint8_t> image(8192);
  for (size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<uint8_t>((i * 7 + 3) ^ ((i >> 8) * 13));
  }
  WriteBytes(File("chip.bin"), image);
  workbench.SetPort({PortSetting::Kind::Sim, "25640,time=virtual,image=" + File("chip.bin")});
  Run(Operation::Detect);
  EXPECT_EQ(workbench.lastFailure().exitCode, 0) << workbench.lastFailure().message;
  EXPECT_EQ(std::string(workbench.plan().chip.name), "25640");
  EXPECT_EQ(workbench.buffer().size(), 8192u);
  EXPECT_TRUE(Contains(lastLog(), "the part is now the 25640 (95640), 8192 bytes")) << lastLog();
  EXPECT_TRUE(memory() == image);  // detect reads only
  EXPECT_FALSE(powered());
  Run(Operation::Read);
  EXPECT_EQ(workbench.buffer().bytes(), image);

  ResetPorts();
  workbench.SetPort({PortSetting::Kind::Sim, "empty,time=virtual"});
  Run(Operation::Detect);
  EXPECT_EQ(workbench.lastFailure().exitCode, kExitChipCheck);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_TRUE(Contains(view.boxes[0], "nothing-answers")) << view.boxes[0];
  EXPECT_EQ(std::string(workbench.plan().chip.name), "25640");
}

// Without image= the workbench keeps the simulated chip's memory between
// operations, as a chip in a socket would.
TEST_F(WorkbenchTest, ASimulatedChipKeepsItsMemoryBetweenOperations) {
  workbench.SetPort({PortSetting::Kind::Sim, "time=virtual"});
  workbench.Select(0x40, 4);
  ASSERT_TRUE(workbench.FillSelection("0x3C"));
  Run(Operation::Write);
  ASSERT_EQ(workbench.lastFailure().exitCode, 0) << workbench.lastFailure().message;
  workbench.Select(0x40, 4);
  ASSERT_TRUE(workbench.FillSelection("0xFF"));
  workbench.Undo();
  workbench.Undo();
  view.unsavedAnswer = UnsavedAnswer::Discard;
  Run(Operation::Read);
  std::vector<uint8_t> expected(512, 0xFF);
  std::fill(expected.begin() + 0x40, expected.begin() + 0x44, 0x3C);
  EXPECT_EQ(workbench.buffer().bytes(), expected);
}

// The Bus pane: the frames of the last operation, decoded, with the
// addresses as the chip took them; the status and ready polls of a write
// folded into one line each.
TEST_F(WorkbenchTest, TheBusPaneShowsTheLastOperationsFrames) {
  const std::vector<BusRow>& bus = workbench.bus();
  auto has = [&](const std::string& text) {
    return std::any_of(bus.begin(), bus.end(),
                       [&](const BusRow& line) { return Contains(line.text, text); });
  };
  UsePart({"25040", {}}, Pattern(512));
  Run(Operation::Read);
  ASSERT_EQ(bus.size(), 1u);
  EXPECT_EQ(bus[0].text,
            "READ 0x0000: 512 bytes 03 0A 11 18 1F 26 2D 34 3B 42 49 50 57 5E 65 6C ...");

  workbench.Select(0x100, 1);
  ASSERT_TRUE(workbench.FillSelection("0x77"));
  Run(Operation::Write);
  EXPECT_TRUE(has("WREN"));
  EXPECT_TRUE(has("WRITE 0x0100: 8 bytes 77 0A 11 18 1F 26 2D 34"));
  EXPECT_TRUE(has("(busy polls)"));
  EXPECT_LT(bus.front().ns, bus.back().ns);
  EXPECT_TRUE(Contains(lastLog(), "504 of them held their values already")) << lastLog();

  // The reference path reads in chunks; bit 8 of a 25040 address travels
  // in the instruction. (The read replaces the written edits.)
  view.unsavedAnswer = UnsavedAnswer::Discard;
  workbench.SetProfile("reference");
  Run(Operation::Read);
  ASSERT_EQ(bus.size(), 16u);
  EXPECT_EQ(bus[8].text,
            "READ 0x0100: 32 bytes 77 0A 11 18 1F 26 2D 34 3B 42 49 50 57 5E 65 6C ...");
  workbench.SetProfile("fast");

  // A Microwire part: the word written at its word address, the wait for
  // ready.
  ResetPorts();
  UsePart({"93C46", 16}, std::vector<uint8_t>(128, 0xFF));
  workbench.Select(2, 2);
  ASSERT_TRUE(workbench.FillSelection("0x12"));
  Run(Operation::Write);
  EXPECT_TRUE(has("EWEN"));
  EXPECT_TRUE(has("WRITE 0x001: 0x1212"));
  EXPECT_TRUE(has("ready poll: "));
  EXPECT_FALSE(has("WRITE 0x000"));  // the chip held the other words already

  // A two-wire part: the page that changed written with its block's
  // control byte, the ACK poll while the chip is busy in one row, then the
  // poll it answers.
  ResetPorts();
  UsePart({"24C04", {}}, std::vector<uint8_t>(512, 0xFF));
  workbench.Select(0x1FF, 1);
  ASSERT_TRUE(workbench.FillSelection("0x42"));
  Run(Operation::Write);
  EXPECT_TRUE(has("write 0xA2 at 0x1F0: 16 bytes FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 42"));
  EXPECT_TRUE(has("control 0xA2 unanswered x"));
  EXPECT_TRUE(has("poll 0xA2"));

  // A larger part keeps no trace; the pane says why.
  ResetPorts();
  UsePart({"25128", {}}, std::vector<uint8_t>(16384, 0xFF));
  Run(Operation::Read);
  ASSERT_EQ(bus.size(), 1u);
  EXPECT_TRUE(Contains(bus[0].text, "frames are kept for parts of up to 8192 bytes"))
      << bus[0].text;
}

// A change on a real port is asked about first; "no" touches nothing.
TEST_F(WorkbenchTest, AChangeOnARealPortIsAskedAboutFirst) {
  workbench.SetPort({PortSetting::Kind::Direct, "0x378"});
  view.confirmAnswer = false;
  EXPECT_FALSE(workbench.Start(Operation::Erase));
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_TRUE(Contains(view.questions[0], "About to erase the 25040 on direct"))
      << view.questions[0];
  EXPECT_TRUE(Contains(lastLog(), "the chip was not touched"));
  EXPECT_FALSE(workbench.Busy());
}

TEST(ProgressTextTest, SaysBytesRateAndTimeLeft) {
  EXPECT_EQ(ProgressText({"read", 0, 8192, 0.0}), "0 of 8192 bytes");
  EXPECT_EQ(ProgressText({"read", 2048, 8192, 1.0}), "2048 of 8192 bytes, 2.0 KB/s, 3 s left");
  EXPECT_EQ(ProgressText({"write", 100, 8192, 1.0}), "100 of 8192 bytes, 100 B/s, 1 min 21 s left");
}

// On the gang board every socket is served at once and the log has a line
// per socket with its outcome and CRC-32: a write to four sockets where one
// chip reads a bit wrong (the others verified, the failure boxed with that
// socket), then a read with socket 3 empty (left out, the others read).
TEST_F(WorkbenchTest, AGangOperationLogsEverySocketsOutcomeAndCrc) {
  const std::vector<uint8_t> image = Pattern(512);
  const std::string crc = "CRC-32 " + HexText(Crc32(image), 8);
  UsePart({"25040", {}}, std::vector<uint8_t>(512, 0xFF),
          ",image2=" + File("chip2.bin") + ",image3=" + File("chip3.bin") +
              ",fault4=bad-bit,bad-addr4=0x20,bad-bit4=1");
  workbench.SetAdapter("gang");
  WriteBytes(File("wanted.bin"), image);
  ASSERT_TRUE(workbench.Open(File("wanted.bin")));
  Run(Operation::Write);
  auto socketLines = [&] {
    std::vector<LogLine> lines;
    for (const LogLine& line : workbench.log()) {
      for (char n = '1'; n <= '4'; ++n) {
        if (Contains(line.text, std::string(": socket ") + n + ": ")) lines.push_back(line);
      }
    }
    return lines;
  };
  std::vector<LogLine> lines = socketLines();
  ASSERT_EQ(lines.size(), 4u);
  for (int n = 0; n < 3; ++n) {
    EXPECT_TRUE(
        Contains(lines[n].text, "socket " + std::to_string(n + 1) + ": wrote and verified; " + crc))
        << lines[n].text;
    EXPECT_FALSE(lines[n].failure);
    EXPECT_EQ(ActiveSimPort()->socket().chipAt(n)->Memory(), image) << n;
  }
  EXPECT_TRUE(Contains(lines[3].text,
                       "socket 4: verify failed: 1 of 512 bytes differ; first at "
                       "0x020"))
      << lines[3].text;
  EXPECT_TRUE(lines[3].failure);
  EXPECT_EQ(workbench.lastFailure().exitCode, kExitVerifyMismatch);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_TRUE(Contains(view.boxes[0], "socket 4 failed: verify failed")) << view.boxes[0];
  // The buffer marks what the failed socket got wrong.
  EXPECT_EQ(workbench.buffer().DifferenceCount(), 1u);
  EXPECT_TRUE(workbench.buffer().Differs(0x20));
  ResetPorts();

  view.boxes.clear();
  workbench.SetPort({PortSetting::Kind::Sim, "25040,time=virtual,image=" + File("chip.bin") +
                                                 ",image2=" + File("chip2.bin") + ",empty=3"});
  view.unsavedAnswer = UnsavedAnswer::Discard;
  Run(Operation::Read);
  lines = socketLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_TRUE(Contains(lines[4].text, "socket 1: read; " + crc)) << lines[4].text;
  EXPECT_TRUE(Contains(lines[5].text, "socket 2: read; " + crc)) << lines[5].text;
  EXPECT_TRUE(Contains(lines[6].text, "socket 3: left out: empty (")) << lines[6].text;
  EXPECT_FALSE(lines[6].failure);
  EXPECT_TRUE(Contains(lines[7].text, "socket 4: read; CRC-32 ")) << lines[7].text;
  EXPECT_EQ(workbench.buffer().bytes(), image);
  EXPECT_EQ(workbench.lastFailure().exitCode, 0) << workbench.lastFailure().message;
  EXPECT_TRUE(view.boxes.empty());
}

}  // namespace
}  // namespace lpt::workbench

namespace lpt::workbench {
namespace {

// The adapter picker: a read on a cable's wiring reads the chip as on the
// socket and says which adapter; a profile file with a mistake is named
// before anything starts.
TEST_F(WorkbenchTest, TheAdapterPickerDrivesTheCableAndRefusesABadProfile) {
  const std::vector<uint8_t> image = Pattern(512);
  UsePart({"25040", {}}, image);
  workbench.SetAdapter("stk200");
  Run(Operation::Read);
  EXPECT_EQ(workbench.buffer().bytes(), image);
  EXPECT_TRUE(Contains(lastLog(), ", adapter stk200")) << lastLog();
  EXPECT_TRUE(view.boxes.empty());
  ResetPorts();

  const std::string profile = File("crossed.adapter");
  const std::string text = "select = D7\nclock = D7\n";
  WriteBytes(profile, std::vector<uint8_t>(text.begin(), text.end()));
  workbench.SetAdapter(profile);
  EXPECT_FALSE(workbench.Start(Operation::Read));
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_TRUE(Contains(view.boxes[0], "crossed.adapter:2: D7 is already select")) << view.boxes[0];
  workbench.SetAdapter("");
  EXPECT_EQ(workbench.adapter(), "socket");
}

}  // namespace
}  // namespace lpt::workbench
