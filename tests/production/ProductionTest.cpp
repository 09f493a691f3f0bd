// Production runs on fed chips: what each chip ends up holding, the record
// and the pool afterwards, a failed verify under either on-fail, a chip
// that bounces in the socket, and Ctrl-C between chips and during one.
#include <gtest/gtest.h>

#include "ProductionFixture.h"

namespace lpt::test {
namespace {

TEST_F(ProductionTest, EachChipGetsTheNextValueAndTheRecordSaysSo) {
  const Job job = LoadJobText(kSerialJob);
  auto record = Record(job);
  const Tally tally = Run(job, *record, "feed=3", 3);
  EXPECT_EQ(tally.verified, 3u);
  EXPECT_EQ(tally.failed, 0u);
  EXPECT_EQ(tally.end, "3 chips, as asked");
  const auto chips = RemovedChips();
  ASSERT_EQ(chips.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(chips[i], WithSerial(image_, 1000 + i)) << i;

  const std::vector<ChipRow> rows = record->Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].values, "serial=1002");
  EXPECT_EQ(rows[2].outcome, "verified");
  EXPECT_EQ(rows[2].station, "bench1");
  EXPECT_EQ(rows[2].adapter, "socket");
  EXPECT_EQ(rows[2].crc32.size(), 8u);
  EXPECT_EQ(record->ValuesIn("used"), (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(record->Counts().free(), 7u);
}

// Two-wire chips: the empty socket between them is waited out as for the
// other families, not reported as a wrong chip.
TEST_F(ProductionTest, TwoWireChipsAreFedAndTheEmptySocketIsNoWrongChip) {
  simChip_ = "24c04";
  const Job job = LoadJobText(std::string(kSerialJob).replace(0, 12, "part = 24C04"));
  auto record = Record(job);
  const Tally tally = Run(job, *record, "feed=2", 2);
  EXPECT_EQ(tally.verified, 2u);
  EXPECT_EQ(tally.end, "2 chips, as asked");
  const auto chips = RemovedChips();
  ASSERT_EQ(chips.size(), 2u) << [&] {
    std::string t;
    for (auto& w : ui.waits) t += w + "\n";
    for (auto& n : ui.notes) t += n + "\n";
    return t;
  }();
  for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(chips[i], WithSerial(image_, 1000 + i)) << i;
  EXPECT_EQ(ui.notes, std::vector<std::string>{});
}

TEST_F(ProductionTest, EndsWhenThePoolIsUsedUp) {
  const Job job =
      LoadJobText(std::string(kSerialJob).replace(std::string(kSerialJob).find("1009"), 4, "1001"));
  auto record = Record(job);
  const Tally tally = Run(job, *record, "feed=5", std::nullopt);
  EXPECT_EQ(tally.verified, 2u);
  EXPECT_EQ(tally.end, "the pool is used up");
  EXPECT_EQ(RemovedChips().size(), 2u);
}

TEST_F(ProductionTest, AFailedVerifyVoidsTheValueOrPassesItOn) {
  for (const char* onFail : {"void", "next"}) {
    SCOPED_TRACE(onFail);
    std::filesystem::remove(PathOf("board.db"));
    ui = RecordingProduction();
    const Job job = LoadJobText(std::string("on-fail = ") + onFail + "\n" + kSerialJob);
    auto record = Record(job);
    // Every chip reads one bit of the serial's first byte back inverted.
    const Tally tally = Run(job, *record, "feed=2,fault=bad-bit,bad-addr=0x10", 2);
    EXPECT_EQ(tally.failed, 2u);
    ASSERT_EQ(ui.chips.size(), 2u);
    EXPECT_FALSE(ui.chips[0].verified);
    const bool voids = std::string(onFail) == "void";
    EXPECT_EQ(ui.chips[1].values, voids ? "serial=1001" : "serial=1000");
    EXPECT_EQ(record->ValuesIn("void"),
              (voids ? std::vector<uint64_t>{0, 1} : std::vector<uint64_t>{}));
    EXPECT_EQ(record->ValuesIn("free"), voids ? std::vector<uint64_t>{} : std::vector<uint64_t>{0});
    EXPECT_EQ(record->ValuesIn("used"), std::vector<uint64_t>{});
    EXPECT_EQ(
        record->Rows()[0].outcome,
        "verify failed: 1 of 512 bytes differ; first at 0x010: expected 0xE8, read 0xE9; bit 0 "
        "only at 0x010: read 1 where 0 was expected")
        << record->Rows()[0].outcome;
    CloseSocket();
  }
}

// A chip seen for less than the debounce is never written, and nothing is
// reserved for it; the port then fails, and the run with it.
TEST_F(ProductionTest, AChipThatBouncesIsNotWritten) {
  const Job job = LoadJobText(kSerialJob);
  auto record = Record(job);
  EXPECT_THROW(Run(job, *record, "feed=1,hold-ms=150,fail-after=200000", 1), PortFault);
  ASSERT_EQ(RemovedChips().size(), 1u);
  EXPECT_EQ(RemovedChips()[0], std::vector<uint8_t>(512, 0xFF));
  EXPECT_TRUE(record->Rows().empty());
  EXPECT_EQ(record->Counts().free(), 10u);
}

// A 25020 answers every frame as a 25040 would, its memory wrapping at
// its own size: the check before the write finds it, and it gets no value.
TEST_F(ProductionTest, ASmallerPartGetsNoValue) {
  const Job job = LoadJobText(kSerialJob);
  auto record = Record(job);
  simChip_ = "25020";
  EXPECT_THROW(Run(job, *record, "feed=1,fail-after=200000", 1), PortFault);
  ASSERT_EQ(ui.notes.size(), 1u);
  EXPECT_EQ(ui.notes[0].rfind("not a chip for this job: the chip in the socket is a 25020", 0), 0u)
      << ui.notes[0];
  EXPECT_TRUE(record->Rows().empty());
  EXPECT_EQ(record->Counts().free(), 10u);
}

TEST_F(ProductionTest, CtrlCBetweenChipsEndsCleanly) {
  const Job job = LoadJobText(kSerialJob);
  auto record = Record(job);
  CancelFlag cancel;
  ui.onEvent = [&](uint64_t) {
    if (ui.chips.size() == 2) cancel.Raise();
  };
  const Tally tally = Run(job, *record, "feed=5", std::nullopt, cancel);
  EXPECT_EQ(tally.verified, 2u);
  EXPECT_EQ(tally.end, "stopped while waiting for a chip");
  EXPECT_EQ(record->ValuesIn("used"), (std::vector<uint64_t>{0, 1}));
  EXPECT_FALSE(ActiveSimPort()->socket().pins().vcc);
}

TEST_F(ProductionTest, CtrlCDuringAChipPowersDownAndVoidsItsValue) {
  const Job job = LoadJobText(kSerialJob);
  auto record = Record(job);
  CancelFlag cancel;
  ui.onEvent = [&](uint64_t) {
    if (ui.chips.size() == 1 && ui.waits.size() == 3) cancel.Raise();  // chip 2's write
  };
  EXPECT_THROW(Run(job, *record, "feed=5", std::nullopt, cancel), Cancelled);
  EXPECT_FALSE(ActiveSimPort()->socket().pins().vcc);
  EXPECT_EQ(record->ValuesIn("used"), (std::vector<uint64_t>{0}));
  EXPECT_EQ(record->ValuesIn("void"), (std::vector<uint64_t>{1}));
  EXPECT_EQ(record->Rows().back().outcome, "interrupted");
}

TEST_F(ProductionTest, ARunAfterACrashVoidsWhatThisStationLeftReserved) {
  const Job job = LoadJobText(kSerialJob);
  {
    auto crashed = Record(job);
    crashed->Open();
    ASSERT_EQ(crashed->Reserve(), 0u);
    auto other = Record(job, "bench2");
    other->Open();
    ASSERT_EQ(other->Reserve(), 1u);
  }
  auto record = Record(job);
  EXPECT_EQ(record->Open(), std::vector<uint64_t>{0});
  // Another station's reservation may be a chip in its socket right now.
  EXPECT_EQ(record->ValuesIn("reserved"), std::vector<uint64_t>{1});
  EXPECT_EQ(record->Rows().back().outcome, "voided: reserved by a run that did not finish");
  EXPECT_EQ(record->Reserve(), 2u);
}

// A record made before chips had a socket keeps its rows and takes new ones.
TEST_F(ProductionTest, ARecordWithoutTheSocketColumnGainsIt) {
  const Job job = LoadJobText(kSerialJob);
  {
    auto old = OpenSqlite(PathOf("board.db"));
    old->Query(
        "CREATE TABLE chips (id INTEGER PRIMARY KEY AUTOINCREMENT, job TEXT NOT NULL, time TEXT "
        "NOT NULL, station TEXT NOT NULL, part TEXT NOT NULL, adapter TEXT NOT NULL, idx TEXT NOT "
        "NULL, chip_values TEXT NOT NULL, crc32 TEXT NOT NULL, outcome TEXT NOT NULL)");
    old->Query(
        "INSERT INTO chips (job, time, station, part, adapter, idx, chip_values, crc32, outcome) "
        "VALUES ('board', 't', 'bench1', '25040', 'socket', '1', 'serial=1000', '', 'verified')");
  }
  auto record = Record(job);
  record->Open();
  ASSERT_EQ(record->Reserve(), 0u);
  record->Finish(0, "00000000", "verified", ValueState::Used, 3);
  const std::vector<ChipRow> rows = record->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].socket, "");
  EXPECT_EQ(rows[1].socket, "3");
}

TEST_F(ProductionTest, AnotherJobUnderTheSameNameIsRefused) {
  const Job job = LoadJobText(kSerialJob);
  Record(job)->Open();
  const Job changed =
      LoadJobText(std::string(kSerialJob)
                      .replace(std::string(kSerialJob).find("first = 1000"), 12, "first = 1001"));
  EXPECT_THROW(Record(changed)->Open(), UsageError);
}

}  // namespace
}  // namespace lpt::test
