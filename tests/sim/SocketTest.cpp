// The socket's registers against the pins a chip sees: the port's
// inversions, the supply rule, the pulled-up status bits and the trace.
#include <gtest/gtest.h>

#include <memory>

#include "sim/Socket.h"

namespace lpt::sim {
namespace {

// Records what the socket hands it and drives a chosen level.
class ProbeChip : public Chip {
 public:
  std::string Name() const override { return "probe"; }
  void Update(const Pins& pins, uint64_t nowNs) override {
    seen.push_back(pins);
    times.push_back(nowNs);
  }
  Drive Output(uint64_t) override { return drive; }
  std::vector<uint8_t>& Memory() override { return memory; }

  std::vector<Pins> seen;
  std::vector<uint64_t> times;
  Drive drive = Drive::HighZ;
  std::vector<uint8_t> memory;
};

struct SocketTest : ::testing::Test {
  SocketTest() {
    auto owned = std::make_unique<ProbeChip>();
    probe = owned.get();
    socket.Insert(std::move(owned));
  }
  Clock clock{Clock::Mode::Virtual};
  Socket socket{clock};
  ProbeChip* probe = nullptr;
};

struct ControlCase {
  uint8_t control;
  bool cs, sck, si, aux;
};

TEST_F(SocketTest, ControlRegisterReachesPinsWithThePortsInversions) {
  const ControlCase cases[] = {
      {0x0B, false, false, false, false},  // both power sequences' rest value
      {0x03, true, false, false, false},   // left by power-up: select high
      {0x00, true, true, false, true},     // bit 2 is the one line not inverted
      {0x04, true, true, true, true},
      {0x0F, false, false, true, false},
      {0x01, true, true, false, false},
      {0x02, true, false, false, true},
      {0x08, false, true, false, true},
      {0xF3, true, false, false, false},  // bits 4..7 reach no line
  };
  for (const ControlCase& c : cases) {
    socket.WriteRegister(2, c.control);
    const Pins pins = socket.pins();
    EXPECT_EQ(pins.cs, c.cs) << std::hex << int(c.control);
    EXPECT_EQ(pins.sck, c.sck) << std::hex << int(c.control);
    EXPECT_EQ(pins.si, c.si) << std::hex << int(c.control);
    EXPECT_EQ(pins.aux, c.aux) << std::hex << int(c.control);
  }
}

TEST_F(SocketTest, SupplyIsOnOnlyWhileAllEightDataLinesAreHigh) {
  const std::pair<uint8_t, bool> cases[] = {{0x00, false}, {0xFF, true}, {0x7F, false},
                                            {0xFE, false}, {0xFF, true}, {0xF7, false}};
  for (auto [data, on] : cases) {
    socket.WriteRegister(0, data);
    EXPECT_EQ(socket.pins().vcc, on) << std::hex << int(data);
  }
}

TEST_F(SocketTest, ChipIsUpdatedOnEveryPinChangeAndOnlyThen) {
  probe->seen.clear();
  socket.WriteRegister(2, 0x00);  // the socket starts at control 0: nothing changes
  socket.WriteRegister(0, 0x00);
  EXPECT_TRUE(probe->seen.empty());
  socket.WriteRegister(2, 0x02);  // SCK low
  socket.WriteRegister(2, 0x02);
  socket.WriteRegister(2, 0x12);  // an unwired bit
  socket.WriteRegister(1, 0x00);  // the status register is an input
  ASSERT_EQ(probe->seen.size(), 1u);
  EXPECT_FALSE(probe->seen[0].sck);
  socket.WriteRegister(0, 0xFF);
  socket.WriteRegister(0, 0xFE);
  ASSERT_EQ(probe->seen.size(), 3u);
  EXPECT_TRUE(probe->seen[1].vcc);
  EXPECT_FALSE(probe->seen[2].vcc);
}

TEST_F(SocketTest, StatusBitSevenIsTheInvertedOutputAndTheRestReadOne) {
  socket.WriteRegister(0, 0xFF);
  const std::pair<Drive, uint8_t> cases[] = {
      {Drive::Low, 0xFF}, {Drive::High, 0x7F}, {Drive::HighZ, 0x7F}};
  for (auto [drive, status] : cases) {
    probe->drive = drive;
    EXPECT_EQ(socket.ReadRegister(1), status) << int(drive);
  }
}

TEST_F(SocketTest, UnpoweredChipAndEmptySocketReadAsPulledUp) {
  probe->drive = Drive::Low;
  socket.WriteRegister(0, 0xFE);
  EXPECT_EQ(socket.ReadRegister(1), 0x7F);
  socket.WriteRegister(0, 0xFF);
  EXPECT_EQ(socket.ReadRegister(1), 0xFF);
  socket.Insert(nullptr);
  EXPECT_EQ(socket.ReadRegister(1), 0x7F);
}

TEST_F(SocketTest, TraceHoldsEveryAccessAtItsTimeAndAccessesCostTime) {
  socket.SetAccessCostNs(1000);
  clock.AdvanceNs(500);
  socket.WriteRegister(2, 0x0B);
  socket.WriteRegister(2, 0x0B);
  socket.WriteRegister(0, 0xFF);
  const uint8_t status = socket.ReadRegister(1);
  EXPECT_EQ(socket.ReadRegister(2), 0x0B);
  EXPECT_EQ(socket.ReadRegister(0), 0xFF);
  EXPECT_EQ(clock.NowNs(), 6500u);

  const auto& events = socket.trace().events;
  ASSERT_EQ(events.size(), 6u);
  const TraceEvent expected[] = {{500, 2, 0x0B, true},   {1500, 2, 0x0B, true},
                                 {2500, 0, 0xFF, true},  {3500, 1, status, false},
                                 {4500, 2, 0x0B, false}, {5500, 0, 0xFF, false}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(events[i].ns, expected[i].ns) << i;
    EXPECT_EQ(events[i].offset, expected[i].offset) << i;
    EXPECT_EQ(events[i].value, expected[i].value) << i;
    EXPECT_EQ(events[i].write, expected[i].write) << i;
  }
  // The chip saw the supply change at the time of that write.
  EXPECT_EQ(probe->times.back(), 2500u);
}

TEST_F(SocketTest, ClearedTraceRemembersTheRegistersItStartsFrom) {
  socket.WriteRegister(0, 0xFF);
  socket.WriteRegister(2, 0x03);
  socket.trace().Clear();
  socket.WriteRegister(2, 0x01);
  EXPECT_EQ(socket.trace().startData, 0xFF);
  EXPECT_EQ(socket.trace().startControl, 0x03);
  socket.trace().enabled = false;
  socket.WriteRegister(2, 0x0B);
  EXPECT_EQ(socket.trace().events.size(), 1u);
}

TEST(ClockTest, VirtualClockMovesOnlyWhenAdvancedAndRealOneIgnoresIt) {
  Clock virtualClock(Clock::Mode::Virtual);
  EXPECT_EQ(virtualClock.NowNs(), 0u);
  virtualClock.AdvanceNs(3'000'000'000ull);
  EXPECT_EQ(virtualClock.NowNs(), 3'000'000'000ull);

  Clock real(Clock::Mode::Real);
  const uint64_t before = real.NowNs();
  real.AdvanceNs(3'000'000'000ull);
  EXPECT_LT(real.NowNs() - before, 3'000'000'000ull);
}

}  // namespace
}  // namespace lpt::sim
