// Production runs on the gang board: loads of fed chips, each chip with its
// own serial, what every chip ends up holding against the record, a socket
// whose chips fail while the others keep their values, and Ctrl-C during a
// load's write.
#include <gtest/gtest.h>

#include "ProductionFixture.h"

namespace lpt::test {
namespace {

// What the socket held when it was taken out: its serial, 0 for a chip
// left blank.
struct TakenOut {
  std::size_t socket;
  uint32_t serial;
};

class GangProductionTest : public ProductionTest {
 protected:
  void SetUp() override {
    ProductionTest::SetUp();
    gang_ = true;
  }
  // The chips taken out, in order, against what each should hold.
  void ExpectTakenOut(const std::vector<TakenOut>& expected) {
    const auto& chips = RemovedChips();
    const auto& from = ActiveSimPort()->removedFrom();
    ASSERT_EQ(chips.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("chip " + std::to_string(i + 1) + " taken out");
      EXPECT_EQ(from[i], expected[i].socket);
      EXPECT_EQ(chips[i], expected[i].serial == 0 ? std::vector<uint8_t>(512, 0xFF)
                                                  : WithSerial(image_, expected[i].serial));
    }
  }
  Job JobEndingAt(uint32_t last, const std::string& before = "") {
    std::string text = kSerialJob;
    text.replace(text.find("1009"), 4, std::to_string(last));
    return LoadJobText(before + text);
  }
};

TEST_F(GangProductionTest, EachChipOfALoadGetsItsOwnSerialAndItsSocketsRow) {
  struct Case {
    const char* name;
    std::string sockets;  // sim keys
    uint32_t last;
    std::optional<uint64_t> count;
    std::vector<TakenOut> takenOut;
    std::string end;
  };
  const Case cases[] = {
      {"four sockets, two loads",
       "feed=2",
       1009,
       8,
       {{1, 1000}, {2, 1001}, {3, 1002}, {4, 1003}, {1, 1004}, {2, 1005}, {3, 1006}, {4, 1007}},
       "8 chips, as asked"},
      // Socket 3 is never filled; --count leaves the second load's socket 4 blank.
      {"an empty socket, the count ending within a load",
       "feed=2,empty=3",
       1009,
       5,
       {{1, 1000}, {2, 1001}, {4, 1002}, {1, 1003}, {2, 1004}, {4, 0}},
       "5 chips, as asked"},
      {"the pool ending within a load",
       "feed=3",
       1005,
       std::nullopt,
       {{1, 1000}, {2, 1001}, {3, 1002}, {4, 1003}, {1, 1004}, {2, 1005}, {3, 0}, {4, 0}},
       "the pool is used up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(PathOf("board.db"));
    ui = RecordingProduction();
    const Job job = JobEndingAt(c.last);
    auto record = Record(job);
    const Tally tally = Run(job, *record, c.sockets, c.count);
    EXPECT_EQ(tally.end, c.end);
    EXPECT_EQ(tally.failed, 0u);
    ExpectTakenOut(c.takenOut);

    // The record has a row per chip given a value, with its socket.
    std::vector<TakenOut> written;
    for (const TakenOut& chip : c.takenOut) {
      if (chip.serial != 0) written.push_back(chip);
    }
    const std::vector<ChipRow> rows = record->Rows();
    ASSERT_EQ(rows.size(), written.size());
    ASSERT_EQ(ui.chips.size(), written.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].socket, std::to_string(written[i].socket)) << i;
      EXPECT_EQ(rows[i].values, "serial=" + std::to_string(written[i].serial)) << i;
      EXPECT_EQ(rows[i].outcome, "verified") << i;
      EXPECT_EQ(ui.chips[i].socket, written[i].socket) << i;
    }
    EXPECT_EQ(record->Counts().used, written.size());
    EXPECT_EQ(record->Counts().reserved, 0u);
    CloseSocket();
  }
}

TEST_F(GangProductionTest, ASocketWhoseChipsFailVoidsOrPassesOnItsOwnValue) {
  struct Case {
    const char* onFail;
    std::vector<uint32_t> serials;  // of the 8 chips, socket 1 to 4 in each load
    std::vector<uint64_t> used, voided, freed;
  };
  const Case cases[] = {
      {"void", {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}, {0, 2, 3, 4, 6, 7}, {1, 5}, {}},
      // Socket 1's next chip takes the value back; socket 2's next takes a new one.
      {"next", {1000, 1001, 1002, 1003, 1001, 1004, 1005, 1006}, {0, 1, 2, 3, 5, 6}, {}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onFail);
    std::filesystem::remove(PathOf("board.db"));
    ui = RecordingProduction();
    const Job job = JobEndingAt(1009, std::string("on-fail = ") + c.onFail + "\n");
    auto record = Record(job);
    // Every chip in socket 2 reads one bit of the serial's first byte back inverted.
    const Tally tally = Run(job, *record, "feed=2,fault2=bad-bit,bad-addr2=0x10", 8);
    EXPECT_EQ(tally.verified, 6u);
    EXPECT_EQ(tally.failed, 2u);
    ASSERT_EQ(ui.chips.size(), 8u);
    const std::vector<ChipRow> rows = record->Rows();
    ASSERT_EQ(rows.size(), 8u);
    const auto& taken = RemovedChips();
    ASSERT_EQ(taken.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      SCOPED_TRACE("chip " + std::to_string(i + 1));
      const bool failing = i % 4 == 1;
      EXPECT_EQ(rows[i].socket, std::to_string(i % 4 + 1));
      EXPECT_EQ(rows[i].values, "serial=" + std::to_string(c.serials[i]));
      EXPECT_EQ(ui.chips[i].verified, !failing);
      EXPECT_EQ(
          rows[i].outcome.rfind(failing ? "verify failed: 1 of 512 bytes differ" : "verified", 0),
          0u)
          << rows[i].outcome;
      if (!failing) {
        EXPECT_EQ(taken[i], WithSerial(image_, c.serials[i]));
      }
    }
    EXPECT_EQ(record->ValuesIn("used"), c.used);
    EXPECT_EQ(record->ValuesIn("void"), c.voided);
    EXPECT_EQ(record->ValuesIn("free"), c.freed);
    EXPECT_EQ(record->ValuesIn("reserved"), std::vector<uint64_t>{});
    CloseSocket();
  }
}

TEST_F(GangProductionTest, CtrlCDuringALoadsWriteVoidsTheValueOfEveryChipInIt) {
  const Job job = LoadJobText(kSerialJob);
  auto record = Record(job);
  CancelFlag cancel;
  ui.onAdvance = [&](uint64_t) {
    if (ui.chips.size() == 4) cancel.Raise();  // the second load's write
  };
  try {
    Run(job, *record, "feed=3", std::nullopt, cancel);
    ADD_FAILURE() << "the run was not cut short";
  } catch (const Cancelled& cut) {
    EXPECT_EQ(cut.left(),
              "chips 5 (serial=1004), 6 (serial=1005), 7 (serial=1006), 8 (serial=1007) were cut "
              "short and their values are void; program them again in the next run");
  }
  EXPECT_EQ(record->ValuesIn("used"), (std::vector<uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(record->ValuesIn("void"), (std::vector<uint64_t>{4, 5, 6, 7}));
  const std::vector<ChipRow> rows = record->Rows();
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 4; i < 8; ++i) {
    EXPECT_EQ(rows[i].outcome, "interrupted");
    EXPECT_EQ(rows[i].socket, std::to_string(i - 3));
  }
}

}  // namespace
}  // namespace lpt::test
