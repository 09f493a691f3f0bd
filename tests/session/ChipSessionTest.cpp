// Chip sessions in-process, driven as a front end other than the command
// line would: its own person's side, progress and cancel flag, on the
// simulated socket in virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hardware/DelUnit.h"
#include "hardware/SimPort.h"
#include "hardware/TimeSource.h"
#include "hardware/nthard.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "sim/Decoder.h"
#include "sim/VcdReader.h"
#include "support/RunErrors.h"

namespace lpt {
namespace {

class RecordingUi : public SessionUi {
 public:
  std::string whyNoQuestion;
  std::vector<std::string> questions;
  std::vector<std::string> late;

  std::string WhyNoQuestion() override { return whyNoQuestion; }
  bool Confirm(const std::string& question) override {
    questions.push_back(question);
    return true;
  }
  void Note(const std::string&) override {}
  void ReportAfterwards(const std::string& message, int) override { late.push_back(message); }
};

// Counts the bytes reported; can stand in for a Cancel button pressed once
// the first chunk is done.
class CountingProgress : public Progress {
 public:
  uint64_t done = 0;
  CancelFlag* cancelAfterFirst = nullptr;

  void Advance(uint64_t bytes) override {
    done += bytes;
    if (cancelAfterFirst != nullptr) cancelAfterFirst->Raise();
  }
};

class ChipSessionTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetPorts(); }

  static SessionOptions Simulated(const std::string& chip) {
    SessionOptions options;
    options.port = "sim:" + chip + ",time=virtual";
    return options;
  }
  sim::Pins pins() { return ActiveSimPort()->socket().pins(); }
  std::vector<uint8_t>& memory() { return ActiveSimPort()->socket().chip()->Memory(); }

  RecordingUi ui;
  CancelFlag cancel;
};

std::vector<uint8_t> Pattern(uint32_t length) {
  std::vector<uint8_t> bytes(length);
  for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// Each operation reports every byte of the range once, so that a front
// end's bar ends at its total; a simulated socket is never asked about.
TEST_F(ChipSessionTest, OperationsCoverTheRangeAndReportEveryByte) {
  const std::vector<PartChoice> parts = {{"25040", {}}, {"93C66", 16}, {"93C46", 8}};
  for (const PartChoice& part : parts) {
    SCOPED_TRACE(part.chip + (part.org ? " x" + std::to_string(*part.org) : ""));
    const ChipPlan plan = PlanChip(part);
    const SessionOptions options = Simulated(part.chip);
    const std::vector<uint8_t> image = Pattern(plan.length);
    {
      ChipSession session(options, plan, "write " + ChipLabel(plan), ui);
      CountingProgress written, read, erased, checked;
      WriteChip(plan, image, written, cancel);
      EXPECT_EQ(ReadChip(plan, read, cancel), image);
      EraseChip(plan, erased, cancel);
      EXPECT_EQ(VerifyChip(plan, FilledImage(plan, 0xFFFF), checked, cancel).count(), 0u);
      for (const CountingProgress* progress : {&written, &read, &erased, &checked}) {
        EXPECT_EQ(progress->done, plan.length);
      }
      session.Close();
    }
    EXPECT_EQ(memory(), std::vector<uint8_t>(plan.length, 0xFF));
    EXPECT_FALSE(pins().vcc);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.late.empty());
    ResetPorts();
  }
}

// A requested trace goes to disk as the session runs, so that a long job
// holds none of it in memory: while the chip is read, nothing is kept and a
// file beside the target grows; the target itself appears whole at the end,
// and the file beside it is gone.
TEST_F(ChipSessionTest, TraceGoesToDiskAsTheSessionRuns) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "lpt-session-streamed-trace";
  fs::remove_all(folder);
  fs::create_directories(folder);
  auto bytesIn = [&] {
    uint64_t bytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      bytes += entry.file_size();
    return bytes;
  };
  const ChipPlan plan = PlanChip({"25640", {}});
  SessionOptions options = Simulated("25640");
  options.trace = (folder / "read.vcd").string();
  {
    ChipSession session(options, plan, "", ui);
    CountingProgress progress;
    ReadChip(plan, progress, cancel);
    EXPECT_TRUE(ActiveSimPort()->socket().trace().events.empty());
    EXPECT_FALSE(fs::exists(options.trace));
    // Some 150 bytes of VCD for each byte read.
    EXPECT_GT(bytesIn(), uint64_t{512} * 1024);
    session.Close();
  }
  EXPECT_TRUE(ui.late.empty());
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"read.vcd"});
  const sim::VcdData vcd = [&] {
    std::ifstream in(options.trace);
    return sim::ParseVcd(in);
  }();
  // The read's 8192 bytes and its instruction and address: a rise of SCK
  // for each bit, and more for power-up and the check before the command.
  EXPECT_GT(vcd.changes.at("SCK").size(), size_t{2 * 8 * (8192 + 3)});
  ResetPorts();
  fs::remove_all(folder);
}

// A cancel raised from elsewhere stops a write between chunks: what was
// written stays, the rest is never sent, and the socket ends powered down.
TEST_F(ChipSessionTest, CancelStopsAWriteBetweenChunks) {
  const ChipPlan plan = PlanChip({"25040", {}});
  const SessionOptions options = Simulated("25040");
  CountingProgress progress;
  progress.cancelAfterFirst = &cancel;
  {
    ChipSession session(options, plan, "", ui);
    EXPECT_THROW(WriteChip(plan, std::vector<uint8_t>(plan.length, 0x00), progress, cancel),
                 Cancelled);
  }
  EXPECT_GT(progress.done, 0u);
  EXPECT_LT(progress.done, plan.length);
  EXPECT_EQ(memory().front(), 0x00);
  EXPECT_EQ(memory().back(), 0xFF);
  EXPECT_FALSE(pins().vcc);
  EXPECT_TRUE(ui.late.empty());
}

// A front end that shows the bus gets the operation's frames from the
// session: none of the check before the command, everything up to the
// power-down; none at all where it asked for none, or where the check
// stopped the session.
TEST_F(ChipSessionTest, TheBusTraceHoldsTheOperationThroughThePowerDown) {
  const ChipPlan plan = PlanChip({"25040", {}});
  CountingProgress progress;
  BusTrace bus;
  bus.record = true;
  SessionOptions options = Simulated("25040");
  options.bus = &bus;
  {
    ChipSession session(options, plan, "", ui);
    ReadChip(session, plan, progress, cancel);
  }
  EXPECT_TRUE(bus.available);
  std::vector<std::string> names;
  for (const sim::SpiFrame& frame : sim::DecodeSpi(bus.trace)) {
    if (frame.bits > 0) names.push_back(sim::DescribeSpi(frame, 1, true).name);
  }
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names, std::vector<std::string>(names.size(), "READ"));
  const std::vector<sim::LineChange> changes = sim::LineChanges(bus.trace);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().line, sim::Line::VCC);
  EXPECT_FALSE(changes.back().level);
  EXPECT_TRUE(ActiveSimPort()->socket().trace().events.empty());

  BusTrace none;
  options.bus = &none;
  {
    ChipSession session(options, plan, "", ui);
    ReadChip(session, plan, progress, cancel);
  }
  EXPECT_TRUE(none.available);
  EXPECT_TRUE(none.trace.events.empty());

  BusTrace refused;
  refused.record = true;
  options = Simulated("empty");
  options.bus = &refused;
  EXPECT_THROW(ChipSession(options, plan, "", ui), ChipNotAnswering);
  EXPECT_TRUE(refused.available);
  EXPECT_TRUE(refused.trace.events.empty());
}

// A change on a real port needs a yes; where the front end cannot ask, the
// session refuses with the front end's reason before any port access.
TEST_F(ChipSessionTest, AChangeOnARealPortIsRefusedWhenNobodyCanBeAsked) {
  const ChipPlan plan = PlanChip({"25040", {}});
  SessionOptions options;
  options.port = "direct";
  ui.whyNoQuestion = "the window is closing";
  try {
    ChipSession session(options, plan, "erase the 25040", ui);
    FAIL() << "the session opened";
  } catch (const UsageError& error) {
    EXPECT_NE(std::string(error.what()).find("refusing to erase the 25040"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("the window is closing"), std::string::npos);
  }
  EXPECT_TRUE(ui.questions.empty());
}

// The busy-wait delay is calibrated (some milliseconds of spinning) only
// where it is spun on: the reference path and a session without a part
// (detect), which drives the reference line layer. The fine timer is held
// while the socket is powered, and given back with it.
TEST_F(ChipSessionTest, TheDelayIsCalibratedOnlyWhereItIsUsedAndTheTimerHeldOnlyWhilePowered) {
  const ChipPlan plan = PlanChip({"25040", {}});
  const struct {
    const char* path;
    bool fast;
    bool withPart;
    bool calibrated;
  } cases[] = {
      {"fast", true, true, false},
      {"reference", false, true, true},
      {"no part (detect)", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SessionOptions options = Simulated("25040");
    if (c.fast) options.access.timing = TimingProfile::Fast;
    LoopsPerMicrosecond = 0;
    {
      std::unique_ptr<ChipSession> session =
          c.withPart ? std::make_unique<ChipSession>(options, plan, "", ui)
                     : std::make_unique<ChipSession>(options, "", ui);
      EXPECT_TRUE(FineTimerHeld());
      EXPECT_EQ(LoopsPerMicrosecond != 0, c.calibrated);
      session->Close();
      EXPECT_FALSE(FineTimerHeld());
    }
    ResetPorts();
  }
}

}  // namespace
}  // namespace lpt
