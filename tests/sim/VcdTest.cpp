// The trace as a VCD file: written, read back, malformed files refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PinDriver.h"
#include "sim/Datasheet.h"
#include "sim/Decoder.h"
#include "sim/Spi25Chip.h"
#include "sim/Vcd.h"
#include "sim/VcdReader.h"

namespace lpt::sim {
namespace {

const char* LineName(Line line) {
  switch (line) {
    case Line::CS:
      return "CS";
    case Line::SCK:
      return "SCK";
    case Line::SI:
      return "SI";
    case Line::AUX:
      return "AUX";
    case Line::VCC:
      return "VCC";
  }
  return "";
}

TEST(VcdTest, WrittenTraceReadsBackAsTheSameLineChanges) {
  Clock clock(Clock::Mode::Virtual);
  Socket socket(clock);
  test::PinDriver pins(socket);
  socket.Insert(std::make_unique<Spi25Chip>(DefaultSpi25Params(*FindChip("25040"))));
  socket.chip()->Memory()[0] = 0x81;
  pins.PowerUp(true);
  pins.Cs(true);
  pins.Spi({spi25::kRead, 0x00}, 1);  // SO goes low and high again

  std::stringstream vcd;
  WriteVcd(socket.trace(), vcd);
  const VcdData data = ParseVcd(vcd);
  EXPECT_EQ(data.timescale, "1ns");
  ASSERT_EQ(data.changes.size(), 6u);

  std::map<std::string, std::vector<std::pair<uint64_t, bool>>> expected;
  for (const char* name : {"CS", "SCK", "SI", "AUX", "VCC"}) expected[name];
  // The first value of each wire is its level at time 0, from the trace's start registers.
  expected["CS"].push_back({0, true});
  expected["SCK"].push_back({0, true});
  expected["SI"].push_back({0, false});
  expected["AUX"].push_back({0, true});
  expected["VCC"].push_back({0, false});
  for (const LineChange& change : LineChanges(socket.trace())) {
    expected[LineName(change.line)].push_back({change.ns, change.level});
  }
  for (const auto& [name, changes] : expected) EXPECT_EQ(data.changes.at(name), changes) << name;

  // SO: unknown until read, then each level the reads saw, without repeats.
  std::vector<bool> so;
  for (auto [ns, level] : data.changes.at("SO")) so.push_back(level);
  EXPECT_EQ(so, (std::vector<bool>{true, false, true}));
}

TEST(VcdTest, FileIsWrittenWhole) {
  Trace trace;
  trace.events.push_back({5, 2, 0x0B, true});
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "lpt-sim-vcd-test.vcd";
  WriteVcdFile(trace, path.string());
  std::ifstream in(path);
  const VcdData data = ParseVcd(in);
  in.close();
  std::filesystem::remove(path);
  EXPECT_EQ(data.changes.at("CS"), (std::vector<std::pair<uint64_t, bool>>{{0, true}, {5, false}}));
}

TEST(VcdTest, MalformedFilesAreRefusedNamingTheLine) {
  const std::string header = "$timescale 1ns $end\n$var wire 1 c CS $end\n$enddefinitions $end\n";
  const std::pair<std::string, const char*> cases[] = {
      {header + "#10\n1q\n", "line 5"},  // unknown wire code
      {header + "#10\n2c\n", "line 5"},  // not a level
      {header + "#10\n#5\n", "line 5"},  // time runs backwards
      {header + "#1x\n", "line 4"},      // not a time stamp
      {"$var wire 1 c CS $end\n1c\n$enddefinitions $end\n",
       "line 2"},  // before the end of definitions
      {"$var wire 8 c BUS $end\n$enddefinitions $end\n", "line 1"},  // not a 1-bit wire
      {"$timescale 1ns\n", "line 1"},                                // section never closed
      {header + "$end\n", "line 4"},                                 // $end alone
      {"$timescale 1ns $end\n", "$enddefinitions"},
  };
  for (const auto& [text, says] : cases) {
    std::istringstream in(text);
    try {
      ParseVcd(in);
      ADD_FAILURE() << "accepted:\n" << text;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(says), std::string::npos)
          << error.what() << "\nfor:\n"
          << text;
    }
  }
}

}  // namespace
}  // namespace lpt::sim
