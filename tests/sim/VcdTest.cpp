// The trace as a VCD file: written, read back, malformed files refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PinDriver.h"
#include "chips/Adapter.h"
#include "sim/Datasheet.h"
#include "sim/Decoder.h"
#include "sim/Spi25Chip.h"
#include "sim/Vcd.h"
#include "sim/VcdReader.h"
#include "sim/Wiring.h"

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

// A gang board's trace names each socket's select and data-out: one READ
// to all four chips together, each chip's byte on its own data-out.
TEST(VcdTest, AGangBoardsTraceHasASelectAndADataOutPerSocket) {
  Clock clock(Clock::Mode::Virtual);
  Socket socket(clock);
  const std::vector<SocketWiring> gang = SocketWiringsOf(LoadAdapter("gang"));
  ASSERT_EQ(gang.size(), 4u);
  socket.SetGang(gang);
  const uint8_t firstBytes[] = {0x80, 0x40, 0x20, 0x10};  // each rises at its own bit
  for (std::size_t n = 0; n < gang.size(); ++n) {
    socket.InsertAt(n, std::make_unique<Spi25Chip>(DefaultSpi25Params(*FindChip("25040"))));
    socket.chipAt(n)->Memory()[0] = firstBytes[n];
  }
  // The shared lines live on the control register, the selects on the data register.
  uint8_t control = 0;
  const auto set = [&](LineWiring line, bool level) {
    control = WithLevel(line, control, level);
    socket.WriteRegister(kControlOffset, control);
    clock.AdvanceNs(1000);
  };
  uint8_t deselected = 0;
  for (const SocketWiring& each : gang) deselected = WithLevel(each.cs, deselected, true);
  set(gang[0].sck, false);
  socket.WriteRegister(kDataOffset, deselected);
  clock.AdvanceNs(1000);
  socket.WriteRegister(kDataOffset, 0);  // every select low together
  for (const uint8_t byte : {spi25::kRead, uint8_t{0x00}}) {
    for (int bit = 7; bit >= 0; --bit) {
      set(gang[0].si, (byte >> bit) & 1);
      set(gang[0].sck, true);
      set(gang[0].sck, false);
    }
  }
  for (int bit = 0; bit < 8; ++bit) {
    socket.ReadRegister(kStatusOffset);
    set(gang[0].sck, true);
    set(gang[0].sck, false);
  }
  socket.WriteRegister(kDataOffset, deselected);

  std::stringstream vcd;
  WriteVcd(socket.trace(), vcd);
  const VcdData data = ParseVcd(vcd);
  for (std::size_t n = 0; n < gang.size(); ++n) {
    const std::string number = std::to_string(n + 1);
    SCOPED_TRACE("socket " + number);
    std::vector<bool> select;
    for (auto [ns, level] : data.changes.at("CS" + number)) select.push_back(level);
    EXPECT_EQ(select, (std::vector<bool>{false, true, false, true}));  // at 0, then the frame
    // SO: unknown until read, then the chip's byte bit by bit, without repeats.
    std::vector<bool> so;
    for (auto [ns, level] : data.changes.at("SO" + number)) so.push_back(level);
    std::vector<bool> expected;
    for (int bit = 7; bit >= 0; --bit) {
      const bool level = (firstBytes[n] >> bit) & 1;
      if (expected.empty() || expected.back() != level) expected.push_back(level);
    }
    EXPECT_EQ(so, expected);
  }
  EXPECT_EQ(data.changes.count("CS"), 0u);
  EXPECT_EQ(data.changes.count("SO"), 0u);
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
