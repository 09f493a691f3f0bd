// Adapter profiles: what a person's file says, what it may not say, and the
// register images the line layer drives from a profile.
#include <gtest/gtest.h>

#include <string>

#include "chips/Adapter.h"
#include "hardware/LineMap.h"
#include "support/RunErrors.h"

namespace lpt {
namespace {

std::string ErrorOf(const std::string& text) {
  try {
    ParseAdapter(text, "cable.adapter");
  } catch (const UsageError& error) {
    return error.what();
  }
  return "(accepted)";
}

constexpr const char* kLines = "select = D7\nclock = D4\ndata-in = D5\ndata-out = S6\n";

TEST(AdapterProfileTest, APersonsFileGivesEveryLineItsBitInversionAndLevels) {
  const Adapter adapter = ParseAdapter(
      "# a DT-006 copy with an inverting buffer on data-out\n"
      "select = D2 idle:high   # keeps an externally powered 25xx deselected\n"
      "Clock = d3\n"
      "data-in = D0\n"
      "data-out = ~S7\n"
      "aux = C0 exit:high\n"
      "supply = D6, D7\n"
      "enable = D4:low\n"
      "enable = C2:high exit:high\n",
      "dir/my-cable.adapter");
  EXPECT_EQ(adapter.name, "my-cable");
  EXPECT_EQ(adapter.origin, "dir/my-cable.adapter");
  const AdapterLine select = *adapter.line(ProgrammerLine::Select);
  EXPECT_EQ(select.bit, (PortBit{PortRegister::Data, 0x04}));
  EXPECT_TRUE(select.idle);
  EXPECT_TRUE(select.exit);  // its idle level, as none is given
  EXPECT_EQ(adapter.line(ProgrammerLine::Clock)->bit, (PortBit{PortRegister::Data, 0x08}));
  const AdapterLine dataOut = *adapter.line(ProgrammerLine::DataIn);
  EXPECT_EQ(dataOut.bit, (PortBit{PortRegister::Status, 0x80}));
  EXPECT_TRUE(dataOut.cableInverts);
  // Busy is inverted by the port, and by the cable again: no inversion left.
  EXPECT_FALSE(WiringOf(dataOut, ProgrammerLine::DataIn).inverted);
  EXPECT_FALSE(adapter.line(ProgrammerLine::Aux)->idle);
  EXPECT_TRUE(adapter.line(ProgrammerLine::Aux)->exit);
  EXPECT_EQ(adapter.supply, SupplyKind::DataLines);
  EXPECT_EQ(adapter.supplyMask, 0xC0);
  ASSERT_EQ(adapter.enables.size(), 2u);
  EXPECT_FALSE(adapter.enables[0].level);
  EXPECT_TRUE(adapter.enables[0].exit);  // released at the end by default
  EXPECT_TRUE(adapter.enables[1].level);
  EXPECT_TRUE(adapter.enables[1].exit);
}

TEST(AdapterProfileTest, ErrorsNameTheFileTheLineAndWhatIsWrong) {
  const std::string lines = kLines;
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {lines + "aux = D7\n", "cable.adapter:5: D7 is already select (line 1)"},
      {lines + "enable = D5:low\n", "cable.adapter:5: D5 is already data-in (line 3)"},
      {"select = C3\nclock = C1\ndata-in = C2\ndata-out = S7\nsupply = data\naux = D0\n",
       "cable.adapter:6: D0 is already supply (line 5)"},
      {"select = D7\nclock = D4\ndata-in = D5\ndata-out = D6\n",
       "cable.adapter:4: data-out = D6: the chip's output is sensed, so it needs a status bit"},
      {"select = S5\n", "cable.adapter:1: select = S5: a status bit is an input"},
      {lines + "enable = S3:low\n", "cable.adapter:5: enable = S3:low: a status bit is an input"},
      {lines + "supply = C2\n",
       "cable.adapter:5: supply = C2: the supply is taken from data lines"},
      {"select = D7\nclock = D4\ndata-in = D5\n",
       "cable.adapter: no data-out line; a profile names select, clock, data-in and data-out"},
      {"select = D8\n", "cable.adapter:1: \"D8\" is not a port bit"},
      {"select = C5\n", "cable.adapter:1: \"C5\" reaches no pin of the port"},
      {"select = S1\n", "cable.adapter:1: \"S1\" reaches no pin of the port"},
      {"\n\nsleect = D7\n", "cable.adapter:3: unknown signal \"sleect\""},
      {"select D7\n", "cable.adapter:1: expected SIGNAL = VALUE"},
      {"select = , ,\n", "cable.adapter:1: select has no value"},
      {lines + "enable = ,\n", "cable.adapter:5: enable has no value"},
      {lines + "supply = ,\n", "cable.adapter:5: supply has no value"},
      {"select = D7\nselect = D6\n", "cable.adapter:2: select is given twice"},
      {"select = D7 idle:hi\n", "cable.adapter:1: idle level \"hi\": expected high or low"},
      {"select = D7 fast\n", "cable.adapter:1: \"fast\" after D7: expected idle:LEVEL"},
      {lines + "enable = D2\n", "cable.adapter:5: enable = D2: expected BIT:LEVEL"},
      {lines + "supply = ~D2\n", "cable.adapter:5: \"~D2\": this signal cannot be inverted"},
      // A gang board: one select and one data-out per socket.
      {"select = D0 D1 D2\nclock = C1\ndata-in = C2\ndata-out = S7 S6\n",
       "cable.adapter:4: select names 3 sockets (line 1) and data-out 2 (line 4); a gang board "
       "has one select and one data-out per socket"},
      {"data-out = S7 S6 S5 S4\nselect = D0\nclock = C1\ndata-in = C2\n",
       "cable.adapter:2: select names 1 socket (line 2) and data-out 4 (line 1)"},
      {"clock = C1 C3\n",
       "cable.adapter:1: clock = C1 C3: clock takes one bit; only select and "
       "data-out take one per socket"},
      {"select = D0 D1 D2 D3 D4\n",
       "cable.adapter:1: select names 5 sockets; a gang board has at "
       "most 4"},
      {"data-out = S7 D6\n", "cable.adapter:1: data-out = D6: the chip's output is sensed"},
      {"select = D0 D0\n", "cable.adapter:1: D0 is already select (line 1)"},
      {"name = x\n",
       "cable.adapter: no lines; a profile names select, clock, data-in and data-out "
       "(25xx, 93xx), or scl and sda (24xx)"},
      // The two-wire lines: each kind on the bits it needs, one signal per bit.
      {"scl = D0\nsda = S5\n",
       "cable.adapter:2: sda = S5: SDA is pulled low through an "
       "open-drain stage, so it needs an output bit"},
      {"scl = D0\nsda = D1 sense:D2\n",
       "cable.adapter:2: sense:D2: the read-back is sensed, so it needs a status bit"},
      {"scl = S4\nsda = D1 sense:S5\n", "cable.adapter:1: scl = S4: a status bit is an input"},
      {"scl = D0\nsda = D1\n",
       "cable.adapter:2: sda = D1: SDA needs the status bit it reads "
       "back on"},
      {"scl = D0 sense:S5\nsda = D1 sense:S5\n",
       "cable.adapter:2: S5 is already scl's read-back (line 1)"},
      {"scl = D0\nsda = D0 sense:S5\n", "cable.adapter:2: D0 is already scl (line 1)"},
      {"scl = D0\nsda = D1 sense:S5\nwp = D1\n", "cable.adapter:3: D1 is already sda (line 2)"},
      {"scl = D0\nsda = D1 sense:S5\nsupply = data\n",
       "cable.adapter:3: D0 is already scl (line 1)"},
      {"scl = D0\nsda = D1 sense:S5\nwp = C0 sense:S4\n",
       "cable.adapter:3: \"sense:S4\" after C0: expected idle:LEVEL or exit:LEVEL"},
      {"sda = D1 sense:S5\n",
       "cable.adapter: no scl line; a profile's two-wire lines are scl "
       "and sda"},
      {"scl = D0\nsda = D1 sense:S5\naux = C0\n",
       "cable.adapter: no select line; a profile names select, clock, data-in and data-out"},
      // The two positions may share a bit only where it is wired alike.
      {std::string(kLines) + "scl = D4 idle:high\nsda = D5 sense:S6\n",
       "cable.adapter: D4 is clock (line 2) and also a two-wire line (line 5) with another "
       "inversion or idle or exit level"},
      {std::string(kLines) + "scl = D4\nsda = D5 sense:~S6\n",
       "cable.adapter: S6 is data-out (line 4) and also a two-wire line (line 6)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string error = ErrorOf(c.text);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// A gang board's sockets: their bits in order, the levels and inversions
// given once for all of them, and the rest images with every select.
TEST(AdapterProfileTest, AGangBoardHasASelectAndADataOutPerSocket) {
  const Adapter own = ParseAdapter(
      "select = D4 D5 idle:high\nclock = C1\ndata-in = C2\ndata-out = S7 ~S3\n", "two.adapter");
  ASSERT_TRUE(own.gang());
  EXPECT_EQ(own.sockets(), 2u);
  EXPECT_EQ(BitName(own.gangSelects[1].bit), "D5");
  EXPECT_TRUE(own.gangSelects[1].idle);
  EXPECT_TRUE(own.gangDataOuts[1].cableInverts);
  const LineMap map = LineMapOf(own);
  EXPECT_EQ(map.sockets, 2);
  EXPECT_EQ(map.restData, 0x30);  // both selects at their idle level, high
  EXPECT_EQ(map.dataIns[1].mask, 0x08);

  const Adapter gang = LoadAdapter("gang");
  EXPECT_EQ(gang.sockets(), 4u);
  EXPECT_EQ(gang.supply, SupplyKind::External);
  const char* selects[] = {"D0", "D1", "D2", "D3"};
  const char* dataOuts[] = {"S7", "S6", "S5", "S4"};
  for (std::size_t n = 0; n < 4; ++n) {
    EXPECT_EQ(BitName(gang.gangSelects[n].bit), selects[n]);
    EXPECT_EQ(BitName(gang.gangDataOuts[n].bit), dataOuts[n]);
  }
  EXPECT_EQ(BitName(gang.line(ProgrammerLine::Clock)->bit), "C1");
  EXPECT_EQ(BitName(gang.line(ProgrammerLine::DataOut)->bit), "C2");
  EXPECT_EQ(BitName(gang.line(ProgrammerLine::Aux)->bit), "C0");
  EXPECT_FALSE(DefaultAdapter().gang());
}

TEST(AdapterProfileTest, TwoWireLinesCarryTheirKindsAndMayShareTheSerialLinesBits) {
  // The I2C adapter: two-wire lines only, on the data register.
  const Adapter i2c = LoadAdapter("i2c");
  EXPECT_FALSE(i2c.hasSerialLines());
  EXPECT_TRUE(i2c.hasTwoWireLines());
  EXPECT_EQ(i2c.line(I2cSignal::Scl)->bit, (PortBit{PortRegister::Data, 0x01}));
  EXPECT_EQ(i2c.line(I2cSignal::SclSense)->bit, (PortBit{PortRegister::Status, 0x10}));
  EXPECT_EQ(i2c.line(I2cSignal::SdaPull)->bit, (PortBit{PortRegister::Data, 0x02}));
  EXPECT_EQ(i2c.line(I2cSignal::SdaSense)->bit, (PortBit{PortRegister::Status, 0x20}));
  EXPECT_FALSE(i2c.line(I2cSignal::Wp));
  EXPECT_EQ(i2c.supply, SupplyKind::External);
  const LineMap map = LineMapOf(i2c);
  EXPECT_FALSE(map.serialLines);
  EXPECT_TRUE(map.linesOnData);
  EXPECT_EQ(map.restData, 0x00);
  // The engine's lines on it: clock SCL, data SDA's pull, sample SDA's
  // read-back, no select, no WP.
  const LineMap position = TwoWirePosition(map);
  EXPECT_EQ(position.of(ProgrammerLine::Clock).mask, 0x01);
  EXPECT_EQ(position.of(ProgrammerLine::DataOut).mask, 0x02);
  EXPECT_EQ(position.of(ProgrammerLine::DataIn).reg, PortRegister::Status);
  EXPECT_EQ(position.of(ProgrammerLine::DataIn).mask, 0x20);
  EXPECT_EQ(position.of(ProgrammerLine::Select).mask, 0);
  EXPECT_EQ(position.of(ProgrammerLine::Aux).mask, 0);

  // A person's cable for both: the two-wire lines on bits of their own, or
  // on the serial lines' bits wired alike; levels and inversions as for the
  // other lines.
  const Adapter both = ParseAdapter(
      std::string(kLines) + "scl = D4\nsda = ~D0 idle:high sense:~S3\nwp = D1\n", "both.adapter");
  EXPECT_TRUE(both.hasSerialLines() && both.hasTwoWireLines());
  EXPECT_TRUE(both.line(I2cSignal::SdaPull)->cableInverts);
  EXPECT_TRUE(both.line(I2cSignal::SdaPull)->idle);
  EXPECT_TRUE(both.line(I2cSignal::SdaSense)->cableInverts);
  EXPECT_FALSE(both.line(I2cSignal::SclSense));
  const LineMap bothMap = LineMapOf(both);
  // SDA idles high at the pin, the cable inverting it: its bit clear.
  EXPECT_EQ(bothMap.restData & 0x01, 0x00);
  EXPECT_TRUE(bothMap.of(I2cSignal::SdaSense).inverted);  // S3: only the cable inverts
}

TEST(AdapterProfileTest, NamesAndFilesAreFoundAndAnUnknownOneListsTheBuiltIns) {
  EXPECT_EQ(LoadAdapter("STK200").name, "stk200");
  EXPECT_TRUE(ChooseAdapter(std::nullopt, nullptr).isDefault());
  EXPECT_TRUE(ChooseAdapter(std::nullopt, "").isDefault());
  EXPECT_EQ(ChooseAdapter(std::nullopt, "dapa").name, "dapa");
  EXPECT_EQ(ChooseAdapter(std::string("wiggler"), "dapa").name, "wiggler");
  try {
    LoadAdapter("no-such-cable");
    FAIL() << "accepted";
  } catch (const UsageError& error) {
    EXPECT_NE(std::string(error.what()).find("socket, stk200, dt006"), std::string::npos)
        << error.what();
  }
}

// The socket's profile drives exactly the registers of the wiring table that
// the line layer starts on, and the operator window keeps.
TEST(AdapterLineMapTest, TheSocketProfileIsTheWiringTheLineLayerStartsOn) {
  const LineMap fromProfile = LineMapOf(DefaultAdapter());
  const LineMap startUp = SocketLineMap();
  for (size_t i = 0; i < kProgrammerLineCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fromProfile.lines[i].reg, startUp.lines[i].reg);
    EXPECT_EQ(fromProfile.lines[i].mask, startUp.lines[i].mask);
    EXPECT_EQ(fromProfile.lines[i].inverted, startUp.lines[i].inverted);
  }
  for (size_t i = 0; i < kI2cSignalCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fromProfile.twoWire[i].reg, startUp.twoWire[i].reg);
    EXPECT_EQ(fromProfile.twoWire[i].mask, startUp.twoWire[i].mask);
    EXPECT_EQ(fromProfile.twoWire[i].inverted, startUp.twoWire[i].inverted);
  }
  EXPECT_TRUE(fromProfile.serialLines && fromProfile.twoWireLines);
  EXPECT_EQ(fromProfile.restControl, 0x0B);  // every line low at the pins
  EXPECT_EQ(fromProfile.exitControl, 0x0B);
  EXPECT_EQ(fromProfile.supplyMask, 0xFF);
  EXPECT_FALSE(fromProfile.linesOnData);
  EXPECT_FALSE(startUp.linesOnData);
}

TEST(AdapterLineMapTest, RestHoldsTheBufferEnabledAndExitReleasesIt) {
  // STK200: D2 and D3 low enable its buffer; at the end they let go.
  const LineMap stk200 = LineMapOf(LoadAdapter("stk200"));
  EXPECT_TRUE(stk200.linesOnData);
  EXPECT_EQ(stk200.restData, 0x00);
  EXPECT_EQ(stk200.exitData, 0x0C);
  EXPECT_EQ(stk200.supplyMask, 0);
  // ByteBlasterMV: C1 (inverted by the port) low at the pin enables: bit set.
  const LineMap byteBlaster = LineMapOf(LoadAdapter("byteblaster"));
  EXPECT_EQ(byteBlaster.restControl & 0x02, 0x02);
  EXPECT_EQ(byteBlaster.exitControl & 0x02, 0x00);
  // DAPA: select on nInit (not inverted), clock on nStrobe (inverted), the
  // supply on D1.
  const LineMap dapa = LineMapOf(LoadAdapter("dapa"));
  EXPECT_EQ(dapa.restControl, 0x01);
  EXPECT_EQ(dapa.supplyMask, 0x02);
  // A line whose idle level is high rests high.
  const LineMap idleHigh = LineMapOf(ParseAdapter(
      "select = D7 idle:high exit:low\nclock = D4\ndata-in = D5\ndata-out = S6\n", "x"));
  EXPECT_EQ(idleHigh.restData, 0x80);
  EXPECT_EQ(idleHigh.exitData, 0x00);
}

TEST(AdapterProfileTest, TheListShowsEachLineWithItsPin) {
  const std::vector<std::string> text = DescribeAdapter(LoadAdapter("stk200"));
  const std::vector<std::string> expected = {"select:   D7 (pin 9)",
                                             "clock:    D4 (pin 6)",
                                             "data-in:  D5 (pin 7)",
                                             "data-out: S6 (pin 10)",
                                             "aux:      not wired",
                                             "supply:   external (the board powers the chip)",
                                             "enable:   D2 (pin 4) low, exit high",
                                             "enable:   D3 (pin 5) low, exit high"};
  EXPECT_EQ(text, expected);
  const std::vector<std::string> i2c = DescribeAdapter(LoadAdapter("i2c"));
  const std::vector<std::string> i2cExpected = {
      "scl:      D0 (pin 2), read back on S4 (pin 13)",
      "sda:      D1 (pin 3) open-drain, read back on S5 (pin 12)", "wp:       not wired",
      "supply:   external (the board powers the chip)"};
  EXPECT_EQ(i2c, i2cExpected);
}

// Which parts an adapter takes: a 24xx part needs its two-wire lines, the
// others the serial ones.
TEST(AdapterProfileTest, APartTheAdapterHasNoLinesForIsRefused) {
  EXPECT_EQ(AdapterRefuses(DefaultAdapter(), true, "24C02"), "");
  EXPECT_EQ(AdapterRefuses(DefaultAdapter(), false, "25040"), "");
  EXPECT_EQ(AdapterRefuses(LoadAdapter("i2c"), true, "24C02"), "");
  EXPECT_NE(AdapterRefuses(LoadAdapter("i2c"), false, "93C46")
                .find("adapter i2c has only "
                      "two-wire lines"),
            std::string::npos);
  EXPECT_NE(AdapterRefuses(LoadAdapter("dt006"), true, "24C02")
                .find("adapter dt006 has no "
                      "two-wire lines"),
            std::string::npos);
}

}  // namespace
}  // namespace lpt
