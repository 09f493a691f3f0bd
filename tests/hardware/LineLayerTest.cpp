// The line layer on the simulated socket: register values, pin levels,
// the framing waits and the two power sequences.
#include <functional>

#include "SocketFixture.h"
#include "hardware/PortBackend.h"

namespace lpt::test {
namespace {

using sim::Line;

class LineLayerTest : public SocketTest {};

struct SetterCase {
  const char* name;
  void (*setter)(bool);
  bool level;
  uint8_t written;       // ControlPort value after PowerOn's image of 3
  bool sim::Pins::*pin;  // the chip pin the setter drives
};

TEST_F(LineLayerTest, EachSetterChangesOneBitOfThePowerOnImage) {
  const SetterCase cases[] = {
      {"clock high", SetClock, true, 0x01, &sim::Pins::sck},
      {"clock low", SetClock, false, 0x03, &sim::Pins::sck},
      {"data high", SetDataOut, true, 0x07, &sim::Pins::si},
      {"data low", SetDataOut, false, 0x03, &sim::Pins::si},
      {"select low", SetSelect, false, 0x0B, &sim::Pins::cs},
      {"select high", SetSelect, true, 0x03, &sim::Pins::cs},
      {"aux high", SetAuxLine, true, 0x02, &sim::Pins::aux},
      {"aux low", SetAuxLine, false, 0x03, &sim::Pins::aux},
  };
  Open("25040");
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    PowerUp();
    ASSERT_EQ(ControlImage, 3);
    c.setter(c.level);
    EXPECT_EQ(ControlValues(), std::vector<uint8_t>{c.written});
    EXPECT_EQ(socket().pins().*c.pin, c.level);
    EXPECT_EQ(ControlImage, c.written);
  }
  // Only this test leaves the clock high ("clock high"); the next PowerOn
  // lowers it in the same write that selects the chip, an edge with no
  // select set-up.
  EXPECT_EQ(TakeViolations(), std::vector<sim::TimingRule>{sim::TimingRule::SelectSetup});
}

TEST_F(LineLayerTest, FirstSetterBeforeAnyPowerSequenceStartsFromImageZero) {
  Open("25040");
  SetDataOut(false);
  EXPECT_EQ(ControlValues(), std::vector<uint8_t>{0x00});
  const sim::Pins pins = socket().pins();
  EXPECT_TRUE(pins.aux);
  EXPECT_TRUE(pins.sck);
  EXPECT_TRUE(pins.cs);
  EXPECT_FALSE(pins.si);
  EXPECT_FALSE(pins.vcc);
}

TEST_F(LineLayerTest, RepeatedLevelIsWrittenAgainWithTheFullFrame) {
  Open("25040");
  PowerUp();
  const uint64_t start = now();
  SetClock(false);
  SetClock(false);
  const uint64_t end = now();

  const std::vector<sim::TraceEvent> writes = sim::ControlWrites(trace());
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].value, 0x03);
  EXPECT_EQ(writes[1].value, 0x03);
  EXPECT_TRUE(sim::LineChanges(trace()).empty());
  EXPECT_GE(writes[0].ns - start, 10 * kNsPerUs);
  EXPECT_GE(writes[1].ns - writes[0].ns, 20 * kNsPerUs);
  EXPECT_GE(end - writes[1].ns, 10 * kNsPerUs);
}

// Reads the status register through the socket: only bit 7 (inverted) counts.
TEST_F(LineLayerTest, ReadDataInFollowsThePinThroughTheInvertedStatusBit) {
  struct Case {
    const char* sim;
    bool powered;
    uint8_t status;  // the register as the trace records it
    bool level;
  } cases[] = {
      {"stuck-high", true, 0x7F, true},
      {"stuck-low", true, 0xFF, false},
      {"empty", true, 0x7F, true},
      {"25040", false, 0x7F, true},  // unpowered: the output floats, the pull-up wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sim);
    Open(c.sim);
    if (c.powered) PowerUp();
    const uint64_t start = now();
    EXPECT_EQ(ReadDataIn(), c.level);
    EXPECT_EQ(now(), start) << "no waits around the read";
    ASSERT_FALSE(trace().events.empty());
    const sim::TraceEvent& read = trace().events.back();
    EXPECT_FALSE(read.write);
    EXPECT_EQ(read.offset, 1);
    EXPECT_EQ(read.value, c.status);
    EXPECT_TRUE(ControlValues().empty());
    ResetPorts();
  }
}

// The socket's other status inputs always read 1, so the remaining register
// values come from a port that returns a fixed status byte.
class FixedStatusPort final : public PortBackend {
 public:
  uint8_t status = 0;
  uint8_t Read(uint16_t) override { return status; }
  void Write(uint16_t, uint8_t) override {}
  std::string Describe() const override { return "fixed status"; }
};

class FixedStatusTest : public SocketTest {
 protected:
  void SetUp() override {
    SocketTest::SetUp();
    ActivePort = &port_;  // TearDown's ResetPorts puts the default back
  }
  FixedStatusPort port_;
};

TEST_F(FixedStatusTest, ReadDataInLooksAtBit7Only) {
  const std::pair<uint8_t, bool> cases[] = {
      {0x7F, true}, {0x00, true}, {0x80, false}, {0xFF, false}};
  for (const auto& [status, level] : cases) {
    port_.status = status;
    EXPECT_EQ(ReadDataIn(), level) << "status 0x" << std::hex << int{status};
  }
}

struct RegisterWrite {
  uint64_t ns;
  uint8_t offset;
  uint8_t value;
};

std::vector<RegisterWrite> Writes(const sim::Trace& trace) {
  std::vector<RegisterWrite> writes;
  for (const sim::TraceEvent& event : trace.events) {
    if (event.write) writes.push_back({event.ns, event.offset, event.value});
  }
  return writes;
}

TEST_F(LineLayerTest, PowerOnLowersInputsThenSuppliesThenRaisesSelect) {
  Open("25040");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "from not yet driven" : "repeated while on");
    trace().Clear();
    const uint64_t start = now();
    PowerOn();
    const uint64_t end = now();

    const std::vector<RegisterWrite> writes = Writes(trace());
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].offset, 2);
    EXPECT_EQ(writes[0].value, 0x0B);
    EXPECT_EQ(writes[0].ns, start) << "the rest image has no microsecond waits";
    EXPECT_EQ(writes[1].offset, 0);
    EXPECT_EQ(writes[1].value, 0xFF);
    EXPECT_GE(writes[1].ns - writes[0].ns, 200 * kNsPerMs);
    EXPECT_EQ(writes[2].offset, 2);
    EXPECT_EQ(writes[2].value, 0x03);
    EXPECT_GE(writes[2].ns - writes[1].ns, 200 * kNsPerMs + 10 * kNsPerUs);
    EXPECT_GE(end - writes[2].ns, 200 * kNsPerMs + 10 * kNsPerUs);
    EXPECT_EQ(ControlImage, 3);

    // Select is the one input that ends high; it is low while the supply changes.
    const std::vector<sim::LineChange> cs = Changes(Line::CS);
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_FALSE(cs[0].level);
    EXPECT_TRUE(cs[1].level);
    EXPECT_GE(cs[1].ns - cs[0].ns, 400 * kNsPerMs);
    const sim::Pins pins = socket().pins();
    EXPECT_TRUE(pins.vcc);
    EXPECT_TRUE(pins.cs);
    EXPECT_FALSE(pins.sck);
    EXPECT_FALSE(pins.si);
    EXPECT_FALSE(pins.aux);
  }
}

TEST_F(LineLayerTest, PowerOffLowersInputsThenCutsTheSupply) {
  Open("25040");
  PowerUp();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "from on" : "repeated while off");
    trace().Clear();
    const uint64_t start = now();
    PowerOff();
    const uint64_t end = now();

    const std::vector<RegisterWrite> writes = Writes(trace());
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].offset, 2);
    EXPECT_EQ(writes[0].value, 0x0B);
    EXPECT_EQ(writes[0].ns, start);
    EXPECT_EQ(writes[1].offset, 0);
    EXPECT_EQ(writes[1].value, 0x00);
    EXPECT_GE(writes[1].ns - writes[0].ns, 200 * kNsPerMs);
    EXPECT_EQ(end, writes[1].ns) << "no pause after the supply is cut";
    EXPECT_EQ(ControlImage, 11);
    const sim::Pins pins = socket().pins();
    EXPECT_FALSE(pins.vcc);
    EXPECT_FALSE(pins.cs);
    EXPECT_FALSE(pins.sck);
    EXPECT_FALSE(pins.si);
    EXPECT_FALSE(pins.aux);
  }
  // The trace holds the repeat alone: it rewrote both registers and changed no line.
  EXPECT_TRUE(sim::LineChanges(trace()).empty());
}

// Whole commands of both families: no two control writes closer than the
// setters' framing allows.
TEST_F(LineLayerTest, SuccessiveControlWritesAreAtLeast20MicrosecondsApart) {
  struct Case {
    const char* name;
    const char* sim;
    std::function<void()> command;
  } cases[] = {
      {"SPI read", "25040",
       [] {
         uint8_t buffer[4];
         SpiRead(buffer, 0x1F0, 4);
       }},
      {"SPI status write", "25040", [] { SpiWriteStatus(0); }},
      {"SPI verified write", "25040",
       [] {
         const uint8_t data[2] = {1, 2};
         SetAuxLine(true);
         SpiWriteVerify(data, 0, 2);
       }},
      {"Microwire read", "93c66",
       [] {
         uint8_t buffer[4];
         MwAddressBits = 8;
         MwRead(0, 2, buffer);
       }},
      {"Microwire write all", "93c66",
       [] {
         MwAddressBits = 8;
         MwEraseWriteEnable();
         MwWriteAll(0x1234);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.sim);
    PowerUp();
    c.command();
    const std::vector<sim::TraceEvent> writes = sim::ControlWrites(trace());
    ASSERT_GT(writes.size(), 50u);
    for (size_t i = 1; i < writes.size(); ++i) {
      ASSERT_GE(writes[i].ns - writes[i - 1].ns, 20 * kNsPerUs) << "control write " << i;
    }
    ResetPorts();
  }
}

}  // namespace
}  // namespace lpt::test
