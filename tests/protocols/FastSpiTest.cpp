// The fast 25-series path on the simulated parts: what the chip ends up
// holding, the decoded frames, and every datasheet timing kept at the port
// costs of a fast card, a legacy port and a slow adapter (the fixture fails
// a test on any violation).
#include <memory>
#include <numeric>
#include <optional>

#include "SocketFixture.h"
#include "chips/Catalogue.h"
#include "protocols/FastSpi.h"
#include "sim/Datasheet.h"

namespace lpt::test {
namespace {

using Bytes = std::vector<uint8_t>;
using sim::spi25::kRdsr, sim::spi25::kRead, sim::spi25::kWren, sim::spi25::kWrite;

constexpr uint8_t kReadA8 = kRead | sim::spi25::kInstructionA8;
constexpr uint64_t kTwcActualUs = 300;

class FastSpiTest : public SocketTest {
 protected:
  // A powered chip on a socket whose accesses cost accessNs, WP released.
  void OpenChip(const std::string& chip, uint64_t accessNs, const std::string& extra = "") {
    Open(chip + ",access-ns=" + std::to_string(accessNs) + extra);
    info_ = *FindChip(chip);
    lines_ = std::make_unique<FastLines>(PortAccessNs());
    spi_ = std::make_unique<FastSpi>(*lines_, SpiPartOf(info_));
    spi_->PowerUp();
    spi_->ReleaseWriteProtect(true);
    trace().Clear();
  }
  std::vector<sim::SpiFrame> Frames() { return sim::DecodeSpi(trace()); }
  static Bytes Head(const sim::SpiFrame& frame, size_t n) {
    return Bytes(frame.mosi.begin(), frame.mosi.begin() + std::min(n, frame.mosi.size()));
  }

  ChipInfo info_{};
  std::unique_ptr<FastLines> lines_;
  std::unique_ptr<FastSpi> spi_;
};

struct PartAtCost {
  std::string_view chip;
  uint64_t accessNs;
};

std::vector<PartAtCost> EveryPartAtEveryCost() {
  std::vector<PartAtCost> cases;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != ChipFamily::Spi25) continue;
    for (uint64_t ns : {0, 100, 1000, 2000}) cases.push_back({chip.name, ns});
  }
  return cases;
}

class FastSpiRoundTrip : public FastSpiTest, public ::testing::WithParamInterface<PartAtCost> {};

INSTANTIATE_TEST_SUITE_P(EveryPart, FastSpiRoundTrip, ::testing::ValuesIn(EveryPartAtEveryCost()),
                         [](const ::testing::TestParamInfo<PartAtCost>& info) {
                           return std::string(info.param.chip) + "_at_" +
                                  std::to_string(info.param.accessNs) + "ns";
                         });

// Page by page at the catalogue's page size, then one READ of the whole
// chip: the memory and the read-back are the image, and no timing rule of
// the family was broken (the fixture checks the log at the end).
TEST_P(FastSpiRoundTrip, PageWritesThenOneReadGiveTheImageBack) {
  OpenChip(std::string(GetParam().chip), GetParam().accessNs,
           ",twc-actual-us=" + std::to_string(kTwcActualUs));
  trace().enabled = false;
  Bytes image(info_.sizeBytes);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
  for (uint32_t at = 0; at < info_.sizeBytes; at += info_.pageBytes) {
    spi_->WritePage(at, image.data() + at, info_.pageBytes);
  }
  EXPECT_EQ(memory(), image);
  Bytes back(info_.sizeBytes);
  spi_->Read(0, back.data(), info_.sizeBytes);
  EXPECT_EQ(back, image);
  spi_->PowerDown();
  EXPECT_FALSE(socket().pins().vcc);
}

// At 1 us per access every minimum of the family is shorter than one
// access, so nothing may wait: select, two accesses per bit sent (each
// bit's level rides on the falling edge before it), three per bit received
// (sample, rise, fall), and deselect.
TEST_F(FastSpiTest, ReadIsOneInstructionWithNoWaitBeyondTheAccesses) {
  OpenChip("25040", 1000);
  std::iota(memory().begin(), memory().end(), uint8_t{0x40});
  const uint64_t start = now();
  Bytes back(4);
  spi_->Read(0x1FE, back.data(), 4);
  EXPECT_EQ(now() - start, (1 + 16 * 2 + 32 * 3 + 1) * 1000u);
  EXPECT_EQ(back, (Bytes{memory()[0x1FE], memory()[0x1FF], memory()[0], memory()[1]}))
      << "from the top address the read wraps to 0";
  const std::vector<sim::SpiFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(Head(frames[0], 2), (Bytes{kReadA8, 0xFE}));
}

// WREN, one WRITE with the page's bytes, then RDSR until the busy bit
// clears: the page costs the chip's real cycle plus at most one poll.
TEST_F(FastSpiTest, PageWriteIsOneFrameThenPollsUntilTheChipIsReady) {
  OpenChip("25040", 1000, ",twc-actual-us=1000");
  const Bytes page{1, 2, 3, 4, 5, 6, 7, 8};
  spi_->WritePage(0x1F8, page.data(), 8);
  EXPECT_EQ(Bytes(memory().begin() + 0x1F8, memory().end()), page);

  const std::vector<sim::SpiFrame> frames = Frames();
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0].mosi, Bytes{kWren});
  Bytes write{kWrite | sim::spi25::kInstructionA8, 0xF8};
  write.insert(write.end(), page.begin(), page.end());
  EXPECT_EQ(frames[1].mosi, write);
  for (size_t i = 2; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(Head(frames[i], 1), Bytes{kRdsr});
    ASSERT_EQ(frames[i].miso.size(), 2u);
    const bool busy = (frames[i].miso[1] & sim::spi25::kStatusBusy) != 0;
    EXPECT_EQ(busy, i + 1 < frames.size()) << "polled until ready, then no more";
  }
  const uint64_t cycle = frames.back().endNs - frames[1].endNs;
  const uint64_t poll = frames.back().endNs - frames.back().startNs;
  EXPECT_GE(cycle, 1000 * kNsPerUs);
  EXPECT_LT(cycle, 1000 * kNsPerUs + 2 * poll);
}

TEST_F(FastSpiTest, ChipThatNeverEndsItsCycleStopsThePollWithTheAddress) {
  OpenChip("25040", 1000, ",fault=never-ready");
  const Bytes page(8, 0x55);
  const uint64_t start = now();
  try {
    spi_->WritePage(0x1F8, page.data(), 8);
    FAIL() << "the poll did not give up";
  } catch (const ChipStillBusy& busy) {
    EXPECT_STREQ(busy.what(), "chip still busy after 30 ms at 0x1F8");
  }
  EXPECT_GE(now() - start, 5 * info_.twcMaxMs * kNsPerMs) << "five datasheet cycles";
  EXPECT_LT(now() - start, 5 * info_.twcMaxMs * kNsPerMs + kNsPerMs);
}

// Parts with 16-bit addresses take two address bytes, high byte first, and
// nothing in the instruction byte; the one-byte parts fold bit 8 into it.
TEST_F(FastSpiTest, AddressesGoAsThePartTakesThem) {
  struct Case {
    const char* chip;
    uint32_t address;
    Bytes read, write;
  } cases[] = {
      {"25020", 0x0A5, {kRead, 0xA5}, {kWrite, 0xA5}},
      {"25040", 0x1A5, {kReadA8, 0xA5}, {kWrite | sim::spi25::kInstructionA8, 0xA5}},
      {"25080", 0x3A5, {kRead, 0x03, 0xA5}, {kWrite, 0x03, 0xA5}},
      {"25512", 0xFFA5, {kRead, 0xFF, 0xA5}, {kWrite, 0xFF, 0xA5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    OpenChip(c.chip, 1000, ",twc-actual-us=100");
    const uint8_t value = 0x5A;
    spi_->WritePage(c.address, &value, 1);
    uint8_t back = 0;
    spi_->Read(c.address, &back, 1);
    EXPECT_EQ(back, value);
    EXPECT_EQ(memory()[c.address], value);
    const std::vector<sim::SpiFrame> frames = Frames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(Head(frames[1], c.write.size()), c.write);
    EXPECT_EQ(Head(frames.back(), c.read.size()), c.read);
    ResetPorts();
  }
}

// A longer half period stretches every clock phase to it, and no further
// than the next access.
TEST_F(FastSpiTest, HalfPeriodStretchesEveryClockPhase) {
  OpenChip("25040", 1000);
  FastSpi slow(*lines_, SpiPartOf(info_), 5);
  slow.ReadStatus();
  const std::vector<sim::LineChange> clock = Changes(sim::Line::SCK);
  ASSERT_EQ(clock.size(), 32u);
  for (size_t i = 1; i < clock.size(); ++i) {
    SCOPED_TRACE(i);
    const uint64_t phase = clock[i].ns - clock[i - 1].ns;
    EXPECT_GE(phase, 5 * kNsPerUs);
    EXPECT_LE(phase, 6 * kNsPerUs);
  }
}

}  // namespace
}  // namespace lpt::test
