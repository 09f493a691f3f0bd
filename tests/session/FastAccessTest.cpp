// The fast path's whole-range operations in a chip session on the simulated
// socket, in virtual time: what reaches the chip (decoded frames), what it
// ends up holding, and every timing rule kept (checked at each close).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hardware/SimPort.h"
#include "hardware/nthard.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "sim/Datasheet.h"
#include "sim/Decoder.h"
#include "sim/TimingLog.h"

namespace lpt {
namespace {

using Bytes = std::vector<uint8_t>;
using sim::spi25::kRead, sim::spi25::kWrite, sim::spi25::kWrsr;

class QuietUi : public SessionUi {
 public:
  std::string WhyNoQuestion() override { return ""; }
  bool Confirm(const std::string&) override { return true; }
  void Note(const std::string&) override {}
  void ReportAfterwards(const std::string&, int) override {}
};

class CountingProgress : public Progress {
 public:
  uint64_t done = 0;
  CancelFlag* cancelAfterFirst = nullptr;
  void Advance(uint64_t bytes) override {
    done += bytes;
    if (cancelAfterFirst != nullptr) cancelAfterFirst->Raise();
  }
};

Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3 + (i >> 8) * 101);
  return bytes;
}

class FastAccessTest : public ::testing::Test {
 protected:
  void TearDown() override {
    session_.reset();
    ExpectTimingKept();
    ResetPorts();
  }

  // A fast session on a simulated part at 1 us per access, its trace kept
  // from the first instruction on.
  void Open(const std::string& chip, const std::string& sim = "", std::optional<int> org = {}) {
    if (session_) Close();
    ExpectTimingKept();
    options_.port = "sim:" + chip + ",time=virtual,access-ns=1000,twc-actual-us=500" + sim;
    options_.access.timing = TimingProfile::Fast;
    plan_ = PlanChip({chip, org});
    session_ = std::make_unique<ChipSession>(options_, plan_, "", ui_);
    trace().Clear();
    trace().enabled = true;
  }
  void Close() {
    session_->Close();
    session_.reset();
  }
  static void ExpectTimingKept() {
    SimPort* sim = ActiveSimPort();
    if (sim == nullptr || sim->timing() == nullptr) return;
    EXPECT_TRUE(sim->timing()->empty()) << sim->timing()->Summary();
    sim->timing()->Clear();
  }
  sim::Trace& trace() { return ActiveSimPort()->socket().trace(); }
  Bytes& memory() { return ActiveSimPort()->socket().chip()->Memory(); }
  std::vector<sim::SpiFrame> Frames(uint8_t instruction) {
    std::vector<sim::SpiFrame> frames;
    for (const sim::SpiFrame& frame : sim::DecodeSpi(trace())) {
      const uint8_t head = frame.mosi.empty() ? 0 : frame.mosi[0] & ~sim::spi25::kInstructionA8;
      if (head == instruction) frames.push_back(frame);
    }
    return frames;
  }
  // The job run and read back: what the verify compares.
  WriteJob Write(const Bytes& image, const std::vector<bool>& set = {},
                 WriteOutcome* outcome = nullptr) {
    CountingProgress reading, writing, checking;
    WriteJob job = PrepareWrite(*session_, plan_, image, set, reading, cancel_);
    const WriteOutcome done = RunWrite(*session_, job, writing, cancel_);
    EXPECT_EQ(writing.done, job.bytesToWrite);
    if (outcome != nullptr) *outcome = done;
    readBack_ = ReadBack(*session_, job, checking, cancel_);
    return job;
  }

  QuietUi ui_;
  CancelFlag cancel_;
  SessionOptions options_;
  ChipPlan plan_;
  std::unique_ptr<ChipSession> session_;
  Bytes readBack_;
};

// Only the pages that differ are written, each in one WRITE; the rest is
// counted as skipped, and the read-back is the image.
TEST_F(FastAccessTest, OnlyThePagesThatDifferAreWritten) {
  Open("25040");
  const Bytes image = Pattern(512);
  memory() = image;
  memory()[0x003] ^= 0xFF;
  memory()[0x125] ^= 0xFF;
  const WriteJob job = Write(image);
  EXPECT_EQ(memory(), image);
  EXPECT_EQ(readBack_, image);
  EXPECT_EQ(job.bytesToWrite, 16u);
  EXPECT_EQ(job.bytesUnchanged, 496u);
  const std::vector<sim::SpiFrame> writes = Frames(kWrite);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].mosi.size(), 2u + 8u);
  EXPECT_EQ(writes[0].mosi[1], 0x00);
  EXPECT_EQ(writes[1].mosi[0], kWrite | sim::spi25::kInstructionA8);
  EXPECT_EQ(writes[1].mosi[1], 0x20);
}

// The first read of a 25xx page stops at its first byte that differs: the
// page is written anyway, and a new READ at the next page costs less than
// the rest of this one. Matching pages share one READ.
TEST_F(FastAccessTest, TheFirstReadStopsAtAPagesFirstDifference) {
  Open("25040");
  const Bytes image = Pattern(512);
  memory() = image;
  for (uint32_t at : {0x008u, 0x00Bu, 0x100u}) memory()[at] ^= 0xFF;  // pages 1 and 32
  const WriteJob job = Write(image);
  EXPECT_EQ(memory(), image);
  EXPECT_FALSE(job.before) << "not read whole";
  std::vector<std::pair<uint32_t, size_t>> reads;  // address, bytes read
  for (const sim::SpiFrame& frame : Frames(kRead)) {
    const uint32_t a8 = (frame.mosi[0] & sim::spi25::kInstructionA8) ? 0x100 : 0;
    reads.push_back({a8 | frame.mosi[1], frame.miso.size() - 2});
  }
  // The first read, then the verify's READ of the whole range.
  EXPECT_EQ(reads, (std::vector<std::pair<uint32_t, size_t>>{
                       {0x000, 9}, {0x010, 0x100 - 0x010 + 1}, {0x108, 512 - 0x108}, {0, 512}}));
}

// The same on a 24xx: each read that the chip answers ends where a byte
// differs (NACKed there), pages that match share one read, and only the
// pages that differ are written; a second write of the image only reads.
TEST_F(FastAccessTest, TheTwoWireFirstReadStopsAtAPagesFirstDifferenceToo) {
  Open("24c04");
  const Bytes image = Pattern(512);
  memory() = image;
  for (uint32_t at : {0x011u, 0x015u, 0x100u}) memory()[at] ^= 0xFF;  // pages 1 and 16
  const WriteJob job = Write(image);
  EXPECT_EQ(memory(), image);
  EXPECT_EQ(readBack_, image);
  EXPECT_EQ(job.bytesToWrite, 32u);
  EXPECT_FALSE(job.before) << "not read whole";
  std::vector<std::pair<uint32_t, size_t>> reads;  // address, bytes read
  std::vector<uint32_t> writes;
  uint32_t address = 0;
  for (const sim::I2cFrame& frame : sim::DecodeI2c(trace())) {
    const sim::I2cTransfer t = sim::DescribeI2c(frame, 1, 1);
    if (t.name == "address") address = t.address;
    if (t.name == "read") reads.push_back({address, t.data.size()});
    if (t.name == "write") writes.push_back(t.address);
  }
  // The first reads, then the verify's in chunks of the whole range.
  EXPECT_EQ(reads, (std::vector<std::pair<uint32_t, size_t>>{
                       {0x000, 0x12}, {0x020, 0x100 - 0x020 + 1}, {0x110, 512 - 0x110}, {0, 512}}));
  EXPECT_EQ(writes, (std::vector<uint32_t>{0x010, 0x100}));

  trace().Clear();
  const WriteJob again = Write(image);
  EXPECT_EQ(again.bytesToWrite, 0u);
  ASSERT_TRUE(again.before);
  size_t frames = 0;
  for (const sim::I2cFrame& frame : sim::DecodeI2c(trace())) {
    EXPECT_NE(sim::DescribeI2c(frame, 1, 1).name, "write");
    ++frames;
  }
  EXPECT_EQ(frames, 2u) << "one random read: its address frame and its read";
}

// A second write of what the chip holds reads it once and nothing more:
// the first read stands for the verify.
TEST_F(FastAccessTest, ASecondWriteOfTheSameImageOnlyReads) {
  for (const char* chip : {"25040", "93C66"}) {
    SCOPED_TRACE(chip);
    Open(chip);
    const Bytes image = Pattern(512);
    memory() = image;
    const WriteJob job = Write(image);
    EXPECT_EQ(job.bytesToWrite, 0u);
    EXPECT_EQ(job.bytesUnchanged, 512u);
    EXPECT_EQ(readBack_, image);
    if (std::string(chip) == "25040") {
      const std::vector<sim::SpiFrame> frames = sim::DecodeSpi(trace());
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0].mosi[0] & ~sim::spi25::kInstructionA8, kRead);
    } else {
      ASSERT_EQ(sim::DecodeMicrowire(trace()).size(), 1u);
    }
  }
}

// Runs of a sparse image are cut where the page ends, whatever the page.
TEST_F(FastAccessTest, WritesSplitAtThePageBoundary) {
  struct Case {
    uint32_t page;
    std::vector<std::pair<uint8_t, size_t>> writes;  // address byte, data bytes
  } cases[] = {
      {8, {{0x06, 2}, {0x08, 8}, {0x10, 2}}},
      {16, {{0x06, 10}, {0x10, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    options_.access.pageBytes = c.page;
    Open("25040", ",page=" + std::to_string(c.page));
    memory().assign(512, 0xFF);
    Bytes image(512, 0xFF);
    std::vector<bool> set(512, false);
    for (uint32_t at = 0x06; at < 0x12; ++at) {
      image[at] = static_cast<uint8_t>(at);
      set[at] = true;
    }
    Write(image, set);
    EXPECT_EQ(memory(), image);
    const std::vector<sim::SpiFrame> writes = Frames(kWrite);
    ASSERT_EQ(writes.size(), c.writes.size());
    for (size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i].mosi[1], c.writes[i].first);
      EXPECT_EQ(writes[i].mosi.size() - 2, c.writes[i].second);
    }
  }
}

// Told of a page larger than the chip's, the writes roll over inside the
// chip's real page; the read-back shows it.
TEST_F(FastAccessTest, APageLargerThanTheChipsRollsOverAndTheReadBackShowsIt) {
  options_.access.pageBytes = 16;
  Open("25040");  // the model's page: the catalogue's 8 bytes
  memory().assign(512, 0xFF);
  const Bytes image = Pattern(512);
  Write(image);
  // The second half of each 16-byte piece landed on its first half.
  EXPECT_EQ(Bytes(memory().begin(), memory().begin() + 8),
            Bytes(image.begin() + 8, image.begin() + 16));
  EXPECT_EQ(memory()[8], 0xFF);
  const Mismatch mismatch = Compare(plan_, image, readBack_);
  ASSERT_GT(mismatch.count(), 0u);
  EXPECT_EQ(mismatch.bytes.front().address, 0x000u);
}

// Block protection is cleared only for a write that lands in it, and the
// outcome says so.
TEST_F(FastAccessTest, BlockProtectionIsClearedOnlyWhereAWriteNeedsIt) {
  struct Case {
    uint32_t changed;
    bool cleared;
  } cases[] = {{0x010, false}, {0x1F0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changed);
    Open("25040", ",bp=1");  // the upper quarter, 0x180-0x1FF
    const Bytes image = Pattern(512);
    memory() = image;
    memory()[c.changed] ^= 0xFF;
    WriteOutcome outcome;
    Write(image, {}, &outcome);
    EXPECT_EQ(memory(), image);
    EXPECT_EQ(Frames(kWrsr).size(), c.cleared ? 1u : 0u);
    if (c.cleared) {
      ASSERT_EQ(outcome.notes.size(), 1u);
      EXPECT_EQ(outcome.notes[0], "block protection cleared: it covered 0x180-0x1FF of the 25040");
    } else {
      EXPECT_TRUE(outcome.notes.empty());
    }
  }
}

// A 93xx writes only the words that differ, one WRITE each.
TEST_F(FastAccessTest, OnlyTheWordsThatDifferAreWritten) {
  Open("93C46", "", 16);
  const Bytes image = Pattern(128);
  memory() = image;
  memory()[0x11] ^= 0x01;  // word 8, high byte
  memory()[0x7E] ^= 0x80;  // word 63, low byte
  const WriteJob job = Write(image);
  EXPECT_EQ(memory(), image);
  EXPECT_EQ(job.bytesToWrite, 4u);
  std::vector<uint32_t> written;
  for (const sim::MicrowireFrame& frame : sim::DecodeMicrowire(trace())) {
    const sim::MicrowireInstruction instruction = sim::DescribeMicrowire(frame, 6, 16);
    if (instruction.name == "WRITE") written.push_back(instruction.address);
  }
  EXPECT_EQ(written, (std::vector<uint32_t>{8, 63}));
}

// A cancel stops a write between pages: what was written stays, the rest
// is never sent.
TEST_F(FastAccessTest, CancelStopsAWriteBetweenPages) {
  Open("25040");
  memory().assign(512, 0xFF);
  CountingProgress reading, writing;
  WriteJob job = PrepareWrite(*session_, plan_, Bytes(512, 0x00), {}, reading, cancel_);
  writing.cancelAfterFirst = &cancel_;
  EXPECT_THROW(RunWrite(*session_, job, writing, cancel_), Cancelled);
  EXPECT_EQ(writing.done, 8u);
  EXPECT_EQ(memory()[0x007], 0x00);
  EXPECT_EQ(memory()[0x008], 0xFF);
}

}  // namespace
}  // namespace lpt
