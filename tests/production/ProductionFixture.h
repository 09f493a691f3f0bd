#pragma once
// A production run in-process on the simulated socket in virtual time,
// with chips fed one after another (feed=; on the gang board, a load of
// chips at a time), its record in a SQLite file in
// a fresh folder, and a person's side that keeps what it was told and may
// stop the run at a given point of a chip's cycle.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../session/SessionFixture.h"
#include "production/JobFile.h"
#include "production/JobRecord.h"
#include "production/Production.h"
#include "support/TempFolder.h"

namespace lpt::test {

class RecordingProduction : public ProductionUi, public StageProgress {
 public:
  std::vector<ChipOutcome> chips;
  std::vector<std::string> waits;
  std::vector<std::string> notes;
  // Called at every step and the start of every stage (onEvent) and at
  // every progress report (onAdvance), with the count of each so far.
  std::function<void(uint64_t event)> onEvent;
  std::function<void(uint64_t advance)> onAdvance;
  uint64_t events = 0;
  uint64_t advances = 0;

  void Waiting(const std::string& what) override { waits.push_back(what); }
  void Note(const std::string& line) override { notes.push_back(line); }
  void ChipDone(const ChipOutcome& outcome) override { chips.push_back(outcome); }
  void Step(CycleStep, uint64_t) override { Event(); }
  StageProgress& Progress() override { return *this; }
  void Begin(const std::string&, uint64_t) override { Event(); }
  void Advance(uint64_t) override {
    ++advances;
    if (onAdvance) onAdvance(advances);
  }

 private:
  void Event() {
    ++events;
    if (onEvent) onEvent(events);
  }
};

// 25040 chips, a 4-byte little-endian serial from 1000 at 0x10.
inline const char* const kSerialJob = R"(part = 25040
image = board.bin
[field serial]
address = 0x10
length = 4
form = le
first = 1000
last = 1009
)";

// The image with kSerialJob's serial in it.
inline std::vector<uint8_t> WithSerial(std::vector<uint8_t> image, uint32_t serial) {
  for (int i = 0; i < 4; ++i) image[0x10 + i] = static_cast<uint8_t>(serial >> (8 * i));
  return image;
}

class ProductionTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    image_ = Pattern(512);
    MakeFile("board.bin", image_);
  }
  void TearDown() override {
    CloseSocket();
    TempFolderTest::TearDown();
  }
  // Closes the port after checking that every chip saw the datasheet's
  // timing, those taken out included.
  static void CloseSocket() {
    if (SimPort* port = ActiveSimPort()) {
      for (std::size_t n = 0; n < port->sockets(); ++n) {
        if (sim::TimingLog* log = port->timingAt(n)) {
          EXPECT_TRUE(log->empty()) << "socket " << n + 1 << ": " << log->Summary();
        }
      }
      EXPECT_EQ(port->removedViolations(), "");
    }
    ResetPorts();
  }
  Job LoadJobText(const std::string& text) {
    MakeFile("board.job", std::vector<uint8_t>(text.begin(), text.end()));
    return LoadJob(PathOf("board.job"));
  }
  std::unique_ptr<JobRecord> Record(const Job& job, const std::string& station = "bench1") {
    return std::make_unique<JobRecord>(OpenSqlite(PathOf("board.db")), job, station);
  }
  // Runs the job on feed chips; the tally, or the failure it ended with.
  Tally Run(const Job& job, JobRecord& record, const std::string& socket,
            std::optional<uint64_t> count, const CancelFlag& cancel = CancelFlag()) {
    record.Open();
    // Chips changed faster than by hand, so that a test polls less, on a
    // port as slow as a legacy one and chips that finish a write early, so
    // that a busy chip is asked less often.
    std::string timing = socket.find("hold-ms") == std::string::npos
                             ? ",hold-ms=1000,gap-ms=400,access-ns=1000,twc-actual-us=200"
                             : "";
    if (gang_ && !timing.empty())
      timing += ",twc-actual-us2=200,twc-actual-us3=200,twc-actual-us4=200";
    options_.port = "sim:" + simChip_ + ",time=virtual," + socket + timing;
    options_.access.timing = TimingProfile::Fast;
    options_.waitsForChip = true;
    plan_ = PlanChip(job.part);
    production_.count = count;
    if (gang_) {
      // A board that is not full starts a cycle before its chips go again.
      production_.gangSettleMs = 500;
      options_.adapter = "gang";
      GangOptions board;
      board.waitsForChips = true;
      GangSession session(options_, plan_, "", sessionUi_, board);
      const Tally tally =
          RunGangProduction(job, session, plan_, image_, {}, record, production_, ui, cancel);
      session.Close();
      return tally;
    }
    ChipSession session(options_, plan_, "", sessionUi_);
    const Tally tally =
        RunProduction(job, session, plan_, image_, {}, record, production_, ui, cancel);
    session.Close();
    return tally;
  }
  static std::vector<std::vector<uint8_t>> RemovedChips() {
    return ActiveSimPort()->removedChips();
  }
  // The chips the sockets hold now, socket 1 first (none where empty).
  static std::vector<std::vector<uint8_t>> ChipsInSockets() {
    std::vector<std::vector<uint8_t>> chips;
    sim::Socket& socket = ActiveSimPort()->socket();
    for (std::size_t n = 0; n < socket.sockets(); ++n) {
      if (sim::Chip* chip = socket.chipAt(n)) chips.push_back(chip->Memory());
    }
    return chips;
  }
  // The serial a chip holds at 0x10, little-endian.
  static uint32_t SerialOn(const std::vector<uint8_t>& chip) {
    return chip[0x10] | chip[0x11] << 8 | chip[0x12] << 16 |
           static_cast<uint32_t>(chip[0x13]) << 24;
  }

  std::vector<uint8_t> image_;
  std::string simChip_ = "25040";  // what the fed chips are
  bool gang_ = false;              // the gang board (sim keys: its sockets' own)
  ProductionOptions production_;
  RecordingProduction ui;
  RecordingUi sessionUi_;
  SessionOptions options_;
  ChipPlan plan_;
};

}  // namespace lpt::test
