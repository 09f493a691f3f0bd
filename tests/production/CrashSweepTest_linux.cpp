// The process killed at every point of a production run: before and
// after every statement the record runs, at every step of a chip's cycle
// and at every progress report of its write and verify. After each kill a
// second run on the same record finishes the job. Whatever the point, no
// value is on two chips, none is left reserved, every value that the
// record calls used is on exactly one chip that holds the whole image with
// it, and the pool adds up. The same on the gang board, two sockets filled
// in each load.
//
// Linux only: each kill is a fork of this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <map>

#include "ProductionFixture.h"

namespace lpt::test {
namespace {

constexpr size_t kChipBytes = 512;
constexpr uint64_t kFirstReports = 12;
constexpr unsigned kChildSeconds = 60;
constexpr int kKilled = 0;     // the child's exit code at its kill point
constexpr int kFinished = 10;  // ... when the run ended before it

// Passes every statement on, and tells the test before and after each.
class CountingDatabase final : public Database {
 public:
  CountingDatabase(std::unique_ptr<Database> inner, std::function<void()> onStatement)
      : inner_(std::move(inner)), onStatement_(std::move(onStatement)) {}
  void BeginReserving() override {
    onStatement_();
    inner_->BeginReserving();
    onStatement_();
  }
  void BeginCreating() override { inner_->BeginCreating(); }
  const char* SerialKey() const override { return inner_->SerialKey(); }
  bool HasColumn(const std::string& table, const std::string& column) override {
    return inner_->HasColumn(table, column);
  }
  std::string Describe() const override { return inner_->Describe(); }

 protected:
  Rows Execute(const std::string& sql, const std::vector<std::string>& parameters) override {
    onStatement_();
    Rows rows = inner_->Query(sql, parameters);
    onStatement_();
    return rows;
  }

 private:
  std::unique_ptr<Database> inner_;
  std::function<void()> onStatement_;
};

class CrashSweepTest : public ProductionTest {
 protected:
  // Everything the socket has held so far, chip after chip, into file.
  static void DumpChips(const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    if (ActiveSimPort() == nullptr) return;  // killed before the socket was opened
    std::vector<std::vector<uint8_t>> chips = RemovedChips();
    for (auto& chip : ChipsInSockets()) chips.push_back(std::move(chip));
    for (const auto& c : chips) out.write(reinterpret_cast<const char*>(c.data()), c.size());
  }
  std::vector<std::vector<uint8_t>> ReadChips(const std::string& file) const {
    const std::vector<uint8_t> bytes = Contents(file);
    std::vector<std::vector<uint8_t>> chips;
    for (size_t at = 0; at + kChipBytes <= bytes.size(); at += kChipBytes) {
      chips.emplace_back(bytes.begin() + at, bytes.begin() + at + kChipBytes);
    }
    return chips;
  }

  // The first run, in a child killed at its killAt-th event (a statement
  // or a step of a chip's cycle), or with advances at its killAt-th
  // progress report; true when it was killed there.
  bool RunKilledAt(const Job& job, uint64_t killAt, bool advances = false) {
    std::filesystem::remove(PathOf("board.db"));
    std::filesystem::remove(PathOf("killed.chips"));
    const pid_t child = fork();
    if (child == 0) {
      alarm(kChildSeconds);        // a run that hangs fails the test instead of holding it up
      ui = RecordingProduction();  // not the counts of the parent's last run
      uint64_t events = 0;
      const std::string dump = PathOf("killed.chips");
      auto event = [&] {
        if (++events == killAt && !advances) {
          DumpChips(dump);
          _exit(kKilled);
        }
      };
      JobRecord record(std::make_unique<CountingDatabase>(OpenSqlite(PathOf("board.db")), event),
                       job, "bench1");
      ui.onEvent = [&](uint64_t) { event(); };
      ui.onAdvance = [&](uint64_t n) {
        if (advances && n == killAt) {
          DumpChips(dump);
          _exit(kKilled);
        }
      };
      try {
        Run(job, record, feed_, chips_);
      } catch (...) {
        _exit(kFinished + 1);
      }
      DumpChips(dump);
      _exit(kFinished);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) == kKilled || WEXITSTATUS(status) == kFinished)
        << "the run failed of itself, exit " << WEXITSTATUS(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == kKilled;
  }

  // Where the chips of both runs stand against the record.
  void CheckAfterRecovery(const Job& job, uint64_t killAt) {
    SCOPED_TRACE("killed at event " + std::to_string(killAt));
    std::vector<std::vector<uint8_t>> chips = ReadChips(PathOf("killed.chips"));
    auto record = Record(job);
    ui = RecordingProduction();
    const Tally tally = Run(job, *record, feed_, chips_);
    EXPECT_EQ(tally.verified, chips_);
    for (const auto& chip : RemovedChips()) chips.push_back(chip);
    CloseSocket();

    EXPECT_EQ(record->ValuesIn("reserved"), std::vector<uint64_t>{}) << "left reserved";
    std::map<uint32_t, int> onChips;  // serial -> chips holding it
    std::map<uint32_t, int> whole;    // serial -> chips holding the whole image with it
    for (const auto& chip : chips) {
      const uint32_t serial = SerialOn(chip);
      if (serial < 1000 || serial > 1009) continue;  // blank, or cut short in the serial
      ++onChips[serial];
      std::vector<uint8_t> expected = image_;
      for (int i = 0; i < 4; ++i) expected[0x10 + i] = static_cast<uint8_t>(serial >> (8 * i));
      if (chip == expected) ++whole[serial];
    }
    for (const auto& [serial, count] : onChips) {
      EXPECT_EQ(count, 1) << "serial " << serial << " is on " << count << " chips";
    }
    const std::vector<uint64_t> used = record->ValuesIn("used");
    for (uint64_t index : used) {
      EXPECT_EQ(whole[1000 + static_cast<uint32_t>(index)], 1)
          << "used value " << index << " is not whole on exactly one chip";
    }
    const PoolCounts counts = record->Counts();
    EXPECT_EQ(counts.used + counts.voided + counts.free(), counts.size);
    EXPECT_GE(counts.used, chips_);
    voided_ += counts.voided;
  }

  // Every kill point of a run of chips on the sockets feed gives.
  void Sweep(const std::string& feed, uint64_t chips) {
    feed_ = feed;
    chips_ = chips;
    const Job job = LoadJobText(kSerialJob);
    uint64_t killAt = 1;
    for (; RunKilledAt(job, killAt); ++killAt) {
      CheckAfterRecovery(job, killAt);
      ASSERT_FALSE(HasFailure());
      ASSERT_LT(killAt, 100000u) << "the run never finished";
    }
    const uint64_t points = killAt - 1;
    EXPECT_GT(points, chips_ * 5) << "fewer kill points than the steps of the chips' cycles";
    // The progress reports of the writes and verifies: the first one by one,
    // then in growing steps until the run gets through.
    uint64_t reports = 0;
    for (uint64_t at = 1; RunKilledAt(job, at, true);
         at = at < kFirstReports ? at + 1 : at + at / 2) {
      CheckAfterRecovery(job, at);
      ASSERT_FALSE(HasFailure());
      ++reports;
    }
    const std::string where = gang_ ? " on two sockets of the gang board" : "";
    std::cout << "[ sweep    ] " << points << " kill points at statements and steps, " << reports
              << " in writes and verifies, over a run of " << chips_ << " chips" << where
              << "; after the recovery runs " << voided_
              << " values were void in all, none reserved, none on two chips\n";
  }

  std::string feed_;
  uint64_t chips_ = 0;
  uint64_t voided_ = 0;
};

TEST_F(CrashSweepTest, NoValueIsOnTwoChipsWhereverTheRunIsKilled) {
  Sweep("feed=3", 3);
}

// Two loads of two chips: a kill during a load's write leaves both its
// chips' values reserved, which the next run voids.
TEST_F(CrashSweepTest, NoValueIsOnTwoChipsWhereverAGangRunIsKilled) {
  gang_ = true;
  Sweep("feed=2,empty=3,empty=4", 4);
}

}  // namespace
}  // namespace lpt::test
