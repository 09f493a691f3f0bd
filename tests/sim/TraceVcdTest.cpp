// A protocol command's trace written as a waveform file and read back.
#include <sstream>

#include "SocketFixture.h"
#include "sim/Vcd.h"
#include "sim/VcdReader.h"

namespace lpt::test {
namespace {

class TraceVcdTest : public SocketTest {};

using WireChanges = std::vector<std::pair<uint64_t, bool>>;

std::vector<bool> Levels(const WireChanges& changes) {
  std::vector<bool> levels;
  for (const auto& change : changes) levels.push_back(change.second);
  return levels;
}

TEST_F(TraceVcdTest, StatusReadBecomesAWellFormedWaveform) {
  Open("25040,bp=2");
  PowerUp();
  EXPECT_EQ(SpiReadStatus(), 0x08);

  std::stringstream file;
  sim::WriteVcd(trace(), file);
  const sim::VcdData vcd = sim::ParseVcd(file);
  EXPECT_EQ(vcd.timescale, "1ns");
  for (const char* wire : {"CS", "SCK", "SI"}) {
    SCOPED_TRACE(wire);
    ASSERT_EQ(vcd.changes.count(wire), 1u);
    const WireChanges& changes = vcd.changes.at(wire);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front().first, 0u) << "initial level";
    for (size_t i = 1; i < changes.size(); ++i) {
      EXPECT_GT(changes[i].first, changes[i - 1].first);
      EXPECT_NE(changes[i].second, changes[i - 1].second);
    }
  }
  // One frame; sixteen clock pulses (RDSR out, status in); 0x05 shifted out.
  EXPECT_EQ(Levels(vcd.changes.at("CS")), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(vcd.changes.at("SCK").size(), 1u + 2 * 16);
  EXPECT_EQ(Levels(vcd.changes.at("SI")), (std::vector<bool>{false, true, false, true}));
  // The chip answered 0000 1000 on its output.
  EXPECT_EQ(Levels(vcd.changes.at("SO")), (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace lpt::test
