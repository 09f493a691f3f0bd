// A bad contact on data-out: what the port reads through it, sample by
// sample, from a chip that drives a level the test chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/Socket.h"
#include "sim/Wiring.h"

namespace lpt::sim {
namespace {

class LevelChip : public Chip {
 public:
  std::string Name() const override { return "level"; }
  void Update(const Pins&, uint64_t) override {}
  Drive Output(uint64_t) override { return drive; }
  std::vector<uint8_t>& Memory() override { return memory; }

  Drive drive = Drive::Low;
  std::vector<uint8_t> memory;
};

class ContactTest : public ::testing::Test {
 protected:
  void Insert(const ContactFaults& faults) {
    auto chip = std::make_unique<LevelChip>();
    level_ = chip.get();
    socket_.Insert(std::move(chip));
    socket_.WriteRegister(kDataOffset, kSupplyOn);
    socket_.SetContact(faults);
  }
  bool Sample() { return SoLevelFrom(socket_.wiring(), socket_.ReadRegister(kStatusOffset)); }
  // Which of count samples of a driven low read high.
  std::vector<bool> Highs(int count) {
    std::vector<bool> highs;
    for (int i = 0; i < count; ++i) highs.push_back(Sample());
    return highs;
  }
  // Any input pin change, as a clock edge is.
  void Edge() {
    edgeLevel_ = !edgeLevel_;
    socket_.WriteRegister(kControlOffset, edgeLevel_ ? 0x01 : 0x00);
  }

  Clock clock_{Clock::Mode::Virtual};
  Socket socket_{clock_};
  LevelChip* level_ = nullptr;
  bool edgeLevel_ = false;
};

TEST_F(ContactTest, FlipsComeAtTheirRateAndRepeatWithTheSeed) {
  constexpr int kSamples = 100'000;
  ContactFaults faults;
  faults.flipPpb = 10'000'000;  // 0.01
  faults.seed = 7;
  Insert(faults);
  const std::vector<bool> first = Highs(kSamples);
  int flips = 0;
  for (bool high : first) flips += high ? 1 : 0;
  EXPECT_GT(flips, 800);
  EXPECT_LT(flips, 1200);

  Insert(faults);
  EXPECT_EQ(Highs(kSamples), first);
  faults.seed = 8;
  Insert(faults);
  EXPECT_NE(Highs(kSamples), first);
}

TEST_F(ContactTest, AnOpeningReadsThePullUpForItsSamplesAndNeverPullsDown) {
  ContactFaults faults;
  faults.openPpb = 1'000'000;  // 0.001
  faults.openSamples = 5;
  Insert(faults);
  const std::vector<bool> highs = Highs(50'000);
  int openings = 0;
  for (size_t i = 0; i < highs.size();) {
    if (!highs[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < highs.size() && highs[end]) ++end;
    // Two openings in a row join up; each lasts its five samples.
    EXPECT_EQ((end - i) % 5, 0u) << "at sample " << i;
    openings += static_cast<int>((end - i) / 5);
    i = end;
  }
  EXPECT_GT(openings, 20);
  EXPECT_LT(openings, 90);

  level_->drive = Drive::High;
  for (bool high : Highs(10'000)) ASSERT_TRUE(high);
}

TEST_F(ContactTest, AFloatingLineReadsThePullUpWhateverTheContact) {
  ContactFaults faults;
  faults.flipPpb = kPartsPerBillion;  // every driven sample inverted
  Insert(faults);
  EXPECT_TRUE(Sample());  // driven low, read inverted
  level_->drive = Drive::HighZ;
  for (bool high : Highs(100)) EXPECT_TRUE(high);
}

// A change reaches the port settle-ns after the input edge that made it;
// without an edge, after the sample before it (the chip moved on its own).
TEST_F(ContactTest, ALateLineShowsTheLevelBeforeUntilItHasSettled) {
  ContactFaults faults;
  faults.settleNs = 3000;
  Insert(faults);
  clock_.AdvanceNs(10'000);
  EXPECT_FALSE(Sample());  // low since the start

  Edge();
  level_->drive = Drive::High;
  clock_.AdvanceNs(1000);
  EXPECT_FALSE(Sample());
  clock_.AdvanceNs(1999);
  EXPECT_FALSE(Sample());
  clock_.AdvanceNs(1);
  EXPECT_TRUE(Sample());

  // The chip moves on its own (a cycle ends): dated to the sample before.
  level_->drive = Drive::Low;
  clock_.AdvanceNs(2000);
  EXPECT_TRUE(Sample());
  clock_.AdvanceNs(1000);
  EXPECT_FALSE(Sample());

  // A change that is undone before it settled never shows.
  Edge();
  level_->drive = Drive::High;
  clock_.AdvanceNs(1000);
  EXPECT_FALSE(Sample());
  Edge();
  level_->drive = Drive::Low;
  clock_.AdvanceNs(1000);
  EXPECT_FALSE(Sample());
  clock_.AdvanceNs(5000);
  EXPECT_FALSE(Sample());
}

// With a spread each change settles on its own time within it: never
// sooner than settle-ns nor later than the spread allows, and not always
// the same.
TEST_F(ContactTest, ASpreadGivesEachChangeItsOwnSettlingTime) {
  ContactFaults faults;
  faults.settleNs = 1000;
  faults.settleSpreadNs = 2000;
  Insert(faults);
  clock_.AdvanceNs(10'000);
  EXPECT_FALSE(Sample());  // low since the start
  uint64_t soonest = UINT64_MAX, latest = 0;
  for (int change = 0; change < 200; ++change) {
    const bool high = change % 2 == 0;
    Edge();
    level_->drive = high ? Drive::High : Drive::Low;
    uint64_t waited = 0;
    while (Sample() != high && waited <= 4000) {
      clock_.AdvanceNs(100);
      waited += 100;
    }
    soonest = std::min(soonest, waited);
    latest = std::max(latest, waited);
    clock_.AdvanceNs(4000);
  }
  EXPECT_GE(soonest, 1000u);
  EXPECT_LE(latest, 3000u);
  EXPECT_LT(soonest, 1500u);
  EXPECT_GT(latest, 2500u);
}

}  // namespace
}  // namespace lpt::sim
