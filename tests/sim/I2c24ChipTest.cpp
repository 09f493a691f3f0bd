// The 24-series model against its datasheet, driven over the socket's pins
// in its 24-series position.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>

#include "I2cDriver.h"
#include "sim/Decoder.h"
#include "sim/FaultChips.h"
#include "sim/I2c24Chip.h"
#include "sim/TimingCheckedChip.h"
#include "sim/Vcd.h"
#include "sim/VcdReader.h"

namespace lpt::sim {
namespace {

// The datasheet's table, written out here again: a wrong size, page, address
// width or block width in the catalogue or the model fails below.
struct PartFacts {
  const char* name;
  uint32_t bytes;
  int addressBytes;
  uint32_t page;
  int blockBits;  // P bits in the control byte
};
constexpr PartFacts kParts[] = {
    {"24C01", 128, 1, 8, 0},      {"24C02", 256, 1, 8, 0},     {"24C04", 512, 1, 16, 1},
    {"24C08", 1024, 1, 16, 2},    {"24C16", 2048, 1, 16, 3},   {"24C32", 4096, 2, 32, 0},
    {"24C64", 8192, 2, 32, 0},    {"24C128", 16384, 2, 64, 0}, {"24C256", 32768, 2, 64, 0},
    {"24C512", 65536, 2, 128, 0},
};

constexpr uint8_t kWriteControl = 0xA0;
constexpr uint8_t kReadControl = 0xA1;

class I2c24Test : public ::testing::Test {
 protected:
  void Make(const PartFacts& part, const std::function<void(I2c24Params&)>& adjust = {}) {
    facts = part;
    I2c24Params params = DefaultI2c24Params(*FindChip(part.name));
    if (adjust) adjust(params);
    twrNs = params.writeCycleActualNs;
    auto owned = std::make_unique<I2c24Chip>(params);
    chip = owned.get();
    std::vector<uint8_t>& memory = chip->Memory();
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7 + 3);
    socket.Insert(std::move(owned));
    bus.PowerUp();
  }
  // The control byte (block bits for address's top bits) and the address bytes.
  std::vector<uint8_t> Addressed(uint32_t address) const {
    const uint8_t block = facts.addressBytes == 1 ? static_cast<uint8_t>((address >> 8) & 7) : 0;
    std::vector<uint8_t> bytes{static_cast<uint8_t>(kWriteControl | block << 1)};
    if (facts.addressBytes == 2) bytes.push_back(static_cast<uint8_t>(address >> 8));
    bytes.push_back(static_cast<uint8_t>(address));
    return bytes;
  }
  bool Write(uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame = Addressed(address);
    frame.insert(frame.end(), data.begin(), data.end());
    return bus.WriteFrame(frame);
  }
  std::vector<uint8_t> Read(uint32_t address, int count) {
    return bus.ReadFrame(Addressed(address), kReadControl, count);
  }
  // A START and the write control byte alone: ACK polling's probe.
  bool Answers(uint8_t control = kWriteControl) { return bus.WriteFrame({control}); }
  std::vector<uint8_t>& memory() { return chip->Memory(); }

  Clock clock{Clock::Mode::Virtual};
  Socket socket{clock};
  test::I2cDriver bus{socket};
  I2c24Chip* chip = nullptr;
  PartFacts facts{};
  uint64_t twrNs = 0;
};

// Every part: the page write wraps within its page at the top of memory, the
// write cycle refuses every acknowledge until it ends, a sequential read wraps
// at the end, and the control bytes that answer are those whose pin bits are
// the socket's (A2..A0 low) while the block bits select blocks.
TEST_F(I2c24Test, EveryPartFollowsItsDatasheetTable) {
  for (const PartFacts& part : kParts) {
    SCOPED_TRACE(part.name);
    Make(part);
    std::vector<uint8_t> expected = memory();
    std::vector<uint8_t> data(part.page);
    std::iota(data.begin(), data.end(), uint8_t{0x40});
    const uint32_t start = part.bytes - 2;
    ASSERT_TRUE(Write(start, data));
    for (uint32_t i = 0; i < part.page; ++i) {
      expected[(part.bytes - part.page) + (part.page - 2 + i) % part.page] = data[i];
    }
    EXPECT_EQ(memory(), expected);

    EXPECT_FALSE(Answers()) << "no acknowledge while the cycle runs";
    bus.Wait(twrNs);
    EXPECT_TRUE(Answers());

    EXPECT_EQ(Read(part.bytes - 2, 4),
              (std::vector<uint8_t>{expected[part.bytes - 2], expected[part.bytes - 1], expected[0],
                                    expected[1]}));

    std::set<int> answering;
    for (int select = 0; select < 8; ++select) {
      if (Answers(static_cast<uint8_t>(kWriteControl | select << 1))) answering.insert(select);
    }
    std::set<int> blocks;
    for (int b = 0; b < (1 << part.blockBits); ++b) blocks.insert(b);
    EXPECT_EQ(answering, blocks);
    if (part.blockBits > 0) {
      const uint32_t lastBlock = (1u << part.blockBits) - 1;
      EXPECT_EQ(Read(lastBlock * 256 + 5, 1),
                (std::vector<uint8_t>{expected[lastBlock * 256 + 5]}));
    }
  }
}

TEST_F(I2c24Test, ReadsFollowTheAddressCounter) {
  Make(kParts[8]);  // 24C256
  EXPECT_EQ(Read(0x1234, 2), (std::vector<uint8_t>{memory()[0x1234], memory()[0x1235]}));
  // A current-address read goes on from there.
  EXPECT_EQ(bus.ReadFrame({}, kReadControl, 1), (std::vector<uint8_t>{memory()[0x1236]}));
  // After a page write the counter follows the last byte taken.
  ASSERT_TRUE(Write(0x0100, {1, 2, 3}));
  bus.Wait(twrNs);
  EXPECT_EQ(bus.ReadFrame({}, kReadControl, 1), (std::vector<uint8_t>{memory()[0x0103]}));
  // Address bits above the memory are don't-care.
  EXPECT_EQ(bus.ReadFrame({kWriteControl, 0x80 | 0x12, 0x34}, kReadControl, 1),
            (std::vector<uint8_t>{memory()[0x1234]}));
}

TEST_F(I2c24Test, WritesNeedAStopBetweenWholeBytesAndWpLow) {
  Make(kParts[1]);  // 24C02
  const std::vector<uint8_t> before = memory();
  // Four bits of the data byte, then STOP: nothing is written.
  bus.Start();
  ASSERT_TRUE(bus.Send(kWriteControl));
  ASSERT_TRUE(bus.Send(0x10));
  for (int i = 0; i < 4; ++i) bus.Bit(false);
  bus.Stop();
  EXPECT_EQ(memory(), before);
  EXPECT_TRUE(Answers()) << "no cycle began";

  // A repeated START in place of the STOP: no write either.
  bus.Start();
  ASSERT_TRUE(bus.Send(kWriteControl));
  ASSERT_TRUE(bus.Send(0x10));
  ASSERT_TRUE(bus.Send(0x55));
  bus.Start();
  bus.Stop();
  EXPECT_EQ(memory(), before);

  // WP high: every byte acknowledged, nothing written, no cycle.
  bus.Wp(true);
  EXPECT_TRUE(Write(0x10, {0x55, 0x66}));
  EXPECT_EQ(memory(), before);
  EXPECT_TRUE(Answers());
  bus.Wp(false);
  EXPECT_TRUE(Write(0x10, {0x55}));
  EXPECT_EQ(memory()[0x10], 0x55);
}

TEST_F(I2c24Test, ControlBytesOfOtherDevicesAreNotAnswered) {
  Make(kParts[5]);  // 24C32
  for (uint8_t control : {0xB0, 0x50, 0xA2, 0xAE}) {
    SCOPED_TRACE(static_cast<int>(control));
    EXPECT_FALSE(Answers(control));
  }
  // SDA is let go after the refused byte: the next frame is taken.
  EXPECT_TRUE(Answers());
}

// Parts whose pins reach nothing inside answer on every control byte: the
// 24C02 with the same data each time, the 24C04 with its two blocks repeated.
TEST_F(I2c24Test, UnconnectedPinsAnswerOnEveryControlByte) {
  for (const PartFacts& part : {kParts[1], kParts[2]}) {
    SCOPED_TRACE(part.name);
    Make(part, [](I2c24Params& p) { p.pinsUnconnected = true; });
    for (uint8_t select = 0; select < 8; ++select) {
      const uint8_t control = static_cast<uint8_t>(kWriteControl | select << 1);
      const uint32_t block = part.blockBits ? (select & 1) : 0;
      EXPECT_EQ(bus.ReadFrame({control, 0x21}, kReadControl, 1),
                (std::vector<uint8_t>{memory()[block * 256 + 0x21]}))
          << "select " << static_cast<int>(select);
    }
  }
}

TEST_F(I2c24Test, TheCycleEndsWhenItsTimeHasPassed) {
  Make(kParts[3], [](I2c24Params& p) { p.writeCycleActualNs = 1'200'000; });
  ASSERT_TRUE(Write(0x300, {0xAB}));
  bus.Wait(1'000'000);
  EXPECT_FALSE(Answers());
  bus.Wait(200'000);
  EXPECT_TRUE(Answers());
  EXPECT_EQ(memory()[0x300], 0xAB);
}

TEST_F(I2c24Test, FaultyChips) {
  // Never ready: after its first write it never answers again.
  Make(kParts[1], [](I2c24Params& p) { p.faults.neverReady = true; });
  ASSERT_TRUE(Write(0, {1}));
  bus.Wait(100'000'000);
  EXPECT_FALSE(Answers());

  // Writes ignored: acknowledged, the cycle runs, nothing changes.
  Make(kParts[1], [](I2c24Params& p) { p.faults.writesIgnored = true; });
  const std::vector<uint8_t> before = memory();
  EXPECT_TRUE(Write(0, {1, 2}));
  EXPECT_FALSE(Answers());
  bus.Wait(twrNs);
  EXPECT_EQ(memory(), before);

  // A read cut short: SDA is low at power-up and comes free within nine
  // clocks; after START and STOP the chip answers as ever.
  Make(kParts[1], [](I2c24Params& p) { p.holdsSdaAtPowerUp = true; });
  EXPECT_FALSE(bus.SdaLevel());
  int clocks = 0;
  while (!bus.SdaLevel() && clocks < 9) {
    bus.Bit(true);
    ++clocks;
  }
  EXPECT_TRUE(bus.SdaLevel());
  EXPECT_LE(clocks, 9);
  EXPECT_GE(clocks, 7);
  bus.Start();
  bus.Stop();
  EXPECT_EQ(Read(0x42, 1), (std::vector<uint8_t>{memory()[0x42]}));
}

TEST_F(I2c24Test, EmptyAndStuckSockets) {
  // Empty: SDA follows the host's pull alone, and nothing acknowledges.
  socket.Insert(nullptr);
  bus.PowerUp();
  EXPECT_TRUE(bus.SdaLevel());
  bus.Sda(false);
  EXPECT_FALSE(bus.SdaLevel());
  bus.Sda(true);
  EXPECT_FALSE(Answers());
  // Stuck low: SDA reads low whatever the host does.
  socket.Insert(std::make_unique<StuckChip>(false));
  EXPECT_FALSE(bus.SdaLevel());
}

// The trace decodes into the frames the bus carried, the chip's acknowledges
// and data read back from the status reads; the VCD's SDA changes while SCL
// is high only at those STARTs and STOPs, as an I2C decoder needs.
TEST_F(I2c24Test, TheTraceDecodesIntoI2cFramesAndAVcdOfSclAndSda) {
  Make(kParts[6]);  // 24C64
  socket.trace().Clear();
  ASSERT_TRUE(Answers());
  ASSERT_TRUE(Write(0x0123, {1, 2, 3}));
  EXPECT_FALSE(Answers());
  bus.Wait(twrNs);
  EXPECT_EQ(Read(0x0124, 2), (std::vector<uint8_t>{2, 3}));

  const std::vector<I2cFrame> frames = DecodeI2c(socket.trace());
  ASSERT_EQ(frames.size(), 5u);
  std::vector<std::string> names;
  for (const I2cFrame& frame : frames) names.push_back(DescribeI2c(frame, 2, 0).name);
  EXPECT_EQ(names, (std::vector<std::string>{"poll", "write", "nack", "address", "read"}));
  const I2cTransfer write = DescribeI2c(frames[1], 2, 0);
  EXPECT_EQ(write.address, 0x0123u);
  EXPECT_EQ(write.data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(DescribeI2c(frames[3], 2, 0).address, 0x0124u);
  EXPECT_FALSE(frames[3].stopped);
  EXPECT_TRUE(frames[4].repeatedStart);
  EXPECT_EQ(frames[4].bytes, (std::vector<I2cByte>{{0xA1, true}, {2, true}, {3, false}}));
  EXPECT_TRUE(frames[4].stopped);

  std::stringstream text;
  WriteVcd(socket.trace(), text, {}, VcdWires::TwoWire);
  const VcdData vcd = ParseVcd(text);
  std::set<std::string> wires;
  for (const auto& [name, changes] : vcd.changes) wires.insert(name);
  EXPECT_EQ(wires, (std::set<std::string>{"SCL", "SDA", "WP", "VCC"}));
  // Replays both wires in time order and counts SDA's edges with SCL high.
  std::map<uint64_t, std::vector<std::pair<std::string, bool>>> timeline;
  for (const char* wire : {"SCL", "SDA"}) {
    for (const auto& [ns, level] : vcd.changes.at(wire)) timeline[ns].push_back({wire, level});
  }
  bool scl = false, sda = true;
  int starts = 0, stops = 0;
  for (const auto& [ns, changes] : timeline) {
    for (const auto& [wire, level] : changes) {
      if (wire == "SCL") scl = level;
      if (wire == "SDA" && level != sda && scl && ns > 0) ++(level ? stops : starts);
      if (wire == "SDA") sda = level;
    }
  }
  EXPECT_EQ(starts, 5);
  EXPECT_EQ(stops, 4);
}

// The timing check: with every wait at its minimum nothing is reported; one
// wait a nanosecond short is reported as its own rule and no other.
struct RuleCase {
  TimingRule rule;
  void (*shorten)(test::BusWaits&);
};
constexpr RuleCase kRuleCases[] = {
    {TimingRule::ClockLow, [](test::BusWaits& w) { --w.low; }},
    {TimingRule::ClockHigh, [](test::BusWaits& w) { --w.high; }},
    {TimingRule::DataSetup, [](test::BusWaits& w) { --w.dataSetup; }},
    {TimingRule::StartSetup, [](test::BusWaits& w) { --w.startSetup; }},
    {TimingRule::StartHold, [](test::BusWaits& w) { --w.startHold; }},
    {TimingRule::StopSetup, [](test::BusWaits& w) { --w.stopSetup; }},
    {TimingRule::BusFree, [](test::BusWaits& w) { --w.busFree; }},
    {TimingRule::PowerUp, [](test::BusWaits& w) { --w.powerUp; }},
};

// Waits exactly at the limits; the data set-up lies within SCL low.
test::BusWaits AtLimits(const TimingLimits& l) {
  test::BusWaits w;
  w.low = l.clockLowNs;
  w.high = l.clockHighNs;
  w.dataSetup = l.dataSetupNs;
  w.startSetup = l.startSetupNs;
  w.startHold = l.startHoldNs;
  w.stopSetup = l.stopSetupNs;
  w.busFree = l.busFreeNs;
  w.sampleAfter = l.clockHighNs / 2;
  return w;
}

class I2cTimingTest : public ::testing::TestWithParam<bool> {
 protected:
  TimingLimits Limits() const {
    return GetParam() ? I2cFastModeLimits() : DefaultTimingLimits(ChipFamily::I2c24);
  }
  // A poll, a random read with its repeated START and a page write, under
  // these waits; the rules the check reports.
  std::vector<TimingRule> Run(const test::BusWaits& waits) {
    Clock clock{Clock::Mode::Virtual};
    Socket socket{clock};
    I2c24Params params = DefaultI2c24Params(*FindChip("24C64"));
    auto checked =
        std::make_unique<TimingCheckedChip>(std::make_unique<I2c24Chip>(params), Limits());
    TimingLog& log = checked->log();
    socket.Insert(std::move(checked));
    test::I2cDriver bus(socket, waits);
    bus.PowerUp();
    EXPECT_TRUE(bus.WriteFrame({kWriteControl}));
    EXPECT_EQ(bus.ReadFrame({kWriteControl, 0x00, 0x10}, kReadControl, 2).size(), 2u);
    EXPECT_TRUE(bus.WriteFrame({kWriteControl, 0x00, 0x10, 0x5A}));
    return log.Rules();
  }
};

TEST_P(I2cTimingTest, EveryMinimumIsANamedRule) {
  const test::BusWaits limits = AtLimits(Limits());
  EXPECT_EQ(Run(limits), std::vector<TimingRule>{});
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(RuleText(ChipFamily::I2c24, c.rule));
    test::BusWaits shortened = limits;
    c.shorten(shortened);
    EXPECT_EQ(Run(shortened), std::vector<TimingRule>{c.rule});
  }
}

// The host looks at SDA in SCL low before the chip's data is valid.
TEST_P(I2cTimingTest, SamplingBeforeTheDataIsValidIsReported) {
  const TimingLimits l = Limits();
  test::BusWaits waits = AtLimits(l);
  waits.sampleInLow = true;
  // The sample comes low - dataSetup after the fall: exactly the valid time.
  waits.dataSetup = l.clockLowNs - l.outputValidNs;
  EXPECT_EQ(Run(waits), std::vector<TimingRule>{});
  waits.dataSetup += 1;
  EXPECT_EQ(Run(waits), std::vector<TimingRule>{TimingRule::OutputValid});
}

INSTANTIATE_TEST_SUITE_P(Modes, I2cTimingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Fast" : "Standard"; });

TEST(I2cTimingText, RulesAreNamedForTheFamily) {
  EXPECT_EQ(Describe({0, ChipFamily::I2c24, TimingRule::StartHold, 3999, 4000}),
            "24xx START hold 3.999 us < 4.000 us");
}

}  // namespace
}  // namespace lpt::sim
