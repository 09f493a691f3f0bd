// The timed-edge engine on its own, with a frame shape neither serial family
// has: begun and ended by the data line while the clock is high, as a
// two-wire bus does. The 25xx and 93xx frames are checked through FastSpi
// and FastMicrowire.
#include "SocketFixture.h"
#include "chips/Adapter.h"
#include "hardware/LineMap.h"
#include "protocols/TimedEdges.h"

namespace lpt::test {
namespace {

constexpr ProgrammerLine kData = ProgrammerLine::DataOut;

// Two-wire figures at 100 kHz: high, low, start hold, stop setup, bus free,
// data setup, data hold, output valid.
constexpr LineTiming kTwoWire{4000, 4700, 4000, 4000, 4700, 250, 0, 3500};

using TimedEdgesTest = SocketTest;

// Start (data falls, clock high), two bits, stop (data rises, clock high),
// and the next start: the first edge after the start is a falling one and
// still waits the setup; the stop waits the hold after the last rise; the
// next start waits the gap after the stop.
TEST_F(TimedEdgesTest, AFrameMadeByTheDataLineKeepsSetupHoldAndGap) {
  Open("empty,access-ns=100");
  FastLines lines(PortAccessNs());
  TimedEdges edges(lines, kTwoWire);
  edges.PowerUp({{kData, true}});
  edges.Rise();
  trace().Clear();
  edges.BeginFrame({{kData, false}});
  edges.Fall();
  edges.SetData(true);
  edges.Rise();
  edges.Fall();
  edges.SetData(false);
  edges.Rise();
  edges.EndFrame({{kData, true}});
  edges.BeginFrame({{kData, false}});

  // Socket time of each change of the two lines, in order.
  std::vector<sim::LineChange> changes;
  for (const sim::LineChange& change : sim::LineChanges(trace())) {
    if (change.line == sim::Line::SCK || change.line == sim::Line::SI) changes.push_back(change);
  }
  auto is = [&](size_t i, sim::Line line, bool level) {
    return changes[i].line == line && changes[i].level == level;
  };
  ASSERT_EQ(changes.size(), 9u);
  ASSERT_TRUE(is(0, sim::Line::SI, false));  // start
  ASSERT_TRUE(is(1, sim::Line::SCK, false));
  ASSERT_TRUE(is(7, sim::Line::SI, true));   // stop
  ASSERT_TRUE(is(8, sim::Line::SI, false));  // the next start
  auto gap = [&](size_t from, size_t to) { return changes[to].ns - changes[from].ns; };
  EXPECT_GE(gap(0, 1), kTwoWire.selectSetupNs);
  EXPECT_GE(gap(6, 7), kTwoWire.selectHoldNs);  // after the last rise
  EXPECT_GE(gap(7, 8), kTwoWire.selectInactiveNs);
  EXPECT_GE(gap(2, 3), kTwoWire.dataSetupNs);  // the bit before its rise
  EXPECT_GE(gap(3, 4), kTwoWire.clockHighNs);
  // No wait beyond the longest rule: each interval is met within one access.
  EXPECT_LT(gap(0, 1), kTwoWire.selectSetupNs + 2 * lines.accessNs());
  EXPECT_LT(gap(7, 8), kTwoWire.selectInactiveNs + 2 * lines.accessNs());
}

// A gang board: the targeted sockets' selects move in one write and the
// others stay; one status read gives every socket's data-out, each on its
// own bit (here stuck chips low, socket 2 empty and pulled up).
TEST_F(TimedEdgesTest, AGangBoardsSelectsMoveTogetherAndOneReadSamplesEverySocket) {
  Open("gang:stuck-low,empty=2,access-ns=100");
  FastLines lines(PortAccessNs(), LineMapOf(LoadAdapter("gang")));
  ASSERT_EQ(lines.sockets(), 4u);
  lines.PowerUp({{ProgrammerLine::Select, true}});
  trace().Clear();
  lines.Target(0b0101);
  lines.Set(ProgrammerLine::Select, false);
  ASSERT_EQ(trace().events.size(), 1u);
  EXPECT_EQ(trace().events[0].offset, 0);    // the data register: D0..D3
  EXPECT_EQ(trace().events[0].value, 0x0A);  // sockets 1 and 3 selected (low)
  EXPECT_FALSE(lines.Level(ProgrammerLine::Select));
  EXPECT_EQ(lines.SampleSockets(), 0b0010);
  EXPECT_FALSE(lines.Sample());  // socket 1, the lowest targeted
  lines.Target(0b0010);
  EXPECT_TRUE(lines.Sample());
  EXPECT_TRUE(lines.Level(ProgrammerLine::Select));  // socket 2 was left alone
}

}  // namespace
}  // namespace lpt::test
