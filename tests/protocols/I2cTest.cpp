// The 24-series protocol on the simulated parts, on both faces: the fast
// one at the port costs of a fast card, a legacy port and a slow adapter in
// standard and fast mode, and the reference one on the line layer; what the
// chip ends up holding, the decoded frames, and every datasheet timing kept
// (the fixture fails a test on any violation).
#include <memory>
#include <numeric>

#include "SocketFixture.h"
#include "chips/Catalogue.h"
#include "protocols/FastI2c.h"
#include "protocols/I2cEeprom.h"
#include "protocols/lib24.h"

namespace lpt::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kTwcActualUs = 400;

class I2cTest : public SocketTest {
 protected:
  void OpenFast(const std::string& chip, uint64_t accessNs, I2cSpeed speed = I2cSpeed::Standard,
                const std::string& extra = "") {
    const bool fast = speed == I2cSpeed::Fast;
    Open(chip + ",access-ns=" + std::to_string(accessNs) + (fast ? ",speed=fast" : "") + extra);
    part_ = I2cPartOf(*FindChip(chip));
    lines_ = std::make_unique<FastLines>(PortAccessNs());
    fast_ = std::make_unique<FastI2c>(*lines_, speed);
    fast_->PowerUp();
    trace().Clear();
  }
  std::vector<sim::I2cFrame> Frames() { return sim::DecodeI2c(trace()); }

  I2cPart part_{};
  std::unique_ptr<FastLines> lines_;
  std::unique_ptr<FastI2c> fast_;
};

struct Case {
  std::string_view chip;
  uint64_t accessNs;
  I2cSpeed speed;
};

std::vector<Case> EveryPartAtEveryCost() {
  std::vector<Case> cases;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != ChipFamily::I2c24) continue;
    for (uint64_t ns : {100, 1000, 2000}) {
      for (I2cSpeed speed : {I2cSpeed::Standard, I2cSpeed::Fast})
        cases.push_back({chip.name, ns, speed});
    }
  }
  return cases;
}

class I2cRoundTrip : public I2cTest, public ::testing::WithParamInterface<Case> {};

INSTANTIATE_TEST_SUITE_P(EveryPart, I2cRoundTrip, ::testing::ValuesIn(EveryPartAtEveryCost()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.chip) + "_at_" +
                                  std::to_string(info.param.accessNs) + "ns_" +
                                  (info.param.speed == I2cSpeed::Fast ? "fast" : "standard");
                         });

// Page by page, then one sequential read of the whole chip: the memory and
// the read-back are the image, with no timing rule of the mode broken.
TEST_P(I2cRoundTrip, PageWritesThenOneReadGiveTheImageBack) {
  OpenFast(std::string(GetParam().chip), GetParam().accessNs, GetParam().speed,
           ",twc-actual-us=" + std::to_string(kTwcActualUs));
  trace().enabled = false;
  Bytes image(part_.sizeBytes);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
  fast_->SetWriteProtect(false);
  for (uint32_t at = 0; at < part_.sizeBytes; at += part_.pageBytes) {
    I2cWritePage(*fast_, part_, at, image.data() + at, part_.pageBytes);
  }
  EXPECT_EQ(memory(), image);
  Bytes back(part_.sizeBytes);
  I2cRead(*fast_, part_, 0, back.data(), part_.sizeBytes);
  EXPECT_EQ(back, image);
  fast_->PowerDown();
  EXPECT_FALSE(socket().pins().vcc);
}

// A random read from the top of a 24C16: the control byte carries the top
// block's bits, then a repeated START, and the read wraps to 0.
TEST_F(I2cTest, RandomReadCarriesTheBlockBitsAndWraps) {
  OpenFast("24c16", 1000);
  std::iota(memory().begin(), memory().end(), uint8_t{0x40});
  Bytes back(3);
  I2cRead(*fast_, part_, 0x7FE, back.data(), 3);
  EXPECT_EQ(back, (Bytes{memory()[0x7FE], memory()[0x7FF], memory()[0]}));
  const std::vector<sim::I2cFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].bytes, (std::vector<sim::I2cByte>{{0xAE, true}, {0xFE, true}}));
  EXPECT_TRUE(frames[1].repeatedStart);
  EXPECT_EQ(frames[1].bytes.front(), (sim::I2cByte{0xAF, true}));
  EXPECT_FALSE(frames[1].bytes.back().ack) << "the last byte is NACKed";
}

// In standard mode at 1 us per access a bit is nine accesses long: the
// 8.7 us of SCL low and high, rounded up to whole accesses.
TEST_F(I2cTest, StandardModeReadsNineAccessesABit) {
  OpenFast("24c256", 1000);
  Bytes back(1024);
  I2cRead(*fast_, part_, 0, back.data(), 64);  // warm: the first START waits its set-up
  const uint64_t start = now();
  I2cRead(*fast_, part_, 0, back.data(), 1024);
  const double perBitNs = static_cast<double>(now() - start) / ((1024 + 4) * 9);
  EXPECT_GE(perBitNs, 8700.0);
  EXPECT_LE(perBitNs, 9100.0);
}

// The poll after STOP: NACKed control bytes until the chip's cycle ends,
// then one that is acknowledged; a cycle that never ends is reported after
// five datasheet maxima with the address it served.
TEST_F(I2cTest, PageWritePollsUntilAcknowledgedAndGivesUpAfterFiveCycles) {
  OpenFast("24c64", 1000, I2cSpeed::Standard, ",twc-actual-us=2000");
  fast_->SetWriteProtect(false);
  const Bytes page{1, 2, 3};
  I2cWritePage(*fast_, part_, 0x1F80, page.data(), 3);
  EXPECT_EQ(Bytes(memory().begin() + 0x1F80, memory().begin() + 0x1F83), page);
  std::vector<sim::I2cFrame> frames = Frames();
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(sim::DescribeI2c(frames[0], 2, 0).name, "write");
  for (size_t i = 1; i + 1 < frames.size(); ++i)
    EXPECT_EQ(sim::DescribeI2c(frames[i], 2, 0).name, "nack");
  EXPECT_EQ(sim::DescribeI2c(frames.back(), 2, 0).name, "poll");
  EXPECT_LE(frames.back().startNs - frames[0].endNs, 2000u * kNsPerUs + 120u * kNsPerUs);

  OpenFast("24c64", 1000, I2cSpeed::Standard, ",fault=never-ready");
  fast_->SetWriteProtect(false);
  try {
    I2cWritePage(*fast_, part_, 0x1F80, page.data(), 3);
    ADD_FAILURE() << "a chip that never ends its cycle was not reported";
  } catch (const ChipStillBusy& busy) {
    EXPECT_STREQ(busy.what(), "chip still busy after 25 ms at 0x1F80");
  }
}

// A byte that is not acknowledged is an error naming it and its address.
TEST_F(I2cTest, AMissingAcknowledgeNamesTheByteAndTheAddress) {
  OpenFast("empty", 1000);
  Bytes back(1);
  try {
    I2cRead(*fast_, I2cPartOf(*FindChip("24C02")), 0x42, back.data(), 1);
    ADD_FAILURE() << "the empty socket answered";
  } catch (const I2cNoAck& noAck) {
    EXPECT_STREQ(noAck.what(),
                 "no acknowledge from the chip for the control byte at 0x042 (control byte 0xA0)");
  }
}

// A chip holding SDA low is clocked free, then START and STOP; a line held
// low for good is reported.
TEST_F(I2cTest, BusRecoveryFreesAHeldSdaAndReportsAStuckOne) {
  OpenFast("24c02", 1000, I2cSpeed::Standard, ",fault=holds-sda");
  EXPECT_FALSE(fast_->SdaHigh());
  EXPECT_TRUE(RecoverI2cBus(*fast_));
  Bytes back(2);
  I2cRead(*fast_, part_, 0x10, back.data(), 2);
  EXPECT_EQ(back, (Bytes{memory()[0x10], memory()[0x11]}));

  OpenFast("stuck-low", 1000);
  EXPECT_FALSE(RecoverI2cBus(*fast_));
}

// The reference face: the same protocol with the line layer's settling
// waits around every change.
TEST_F(I2cTest, TheReferenceFaceWritesAndReadsBack) {
  Open("24c08,twc-actual-us=1000");
  PowerUp();
  ReferenceI2cBus bus;
  bus.Idle();
  const I2cPart part = I2cPartOf(*FindChip("24C08"));
  const Bytes page{9, 8, 7, 6};
  bus.SetWriteProtect(false);
  I2cWritePage(bus, part, 0x2FE, page.data(), 4);  // wraps within its page of 16
  EXPECT_EQ(memory()[0x2FE], 9);
  EXPECT_EQ(memory()[0x2F0], 7);
  Bytes back(4);
  bus.SetWriteProtect(true);
  I2cRead(bus, part, 0x2FE, back.data(), 2);
  I2cRead(bus, part, 0x2F0, back.data() + 2, 2);
  EXPECT_EQ(back, (Bytes{9, 8, 7, 6}));
}

}  // namespace
}  // namespace lpt::test
