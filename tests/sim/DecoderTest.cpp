// The trace decoder on traces built by hand from register values.
#include <gtest/gtest.h>

#include "sim/Decoder.h"

namespace lpt::sim {
namespace {

// Appends register accesses 1 µs apart; control bits as the port has them
// (0x01 AUX, 0x02 SCK, 0x08 CS inverted; 0x04 SI not).
class TraceBuilder {
 public:
  TraceBuilder(uint8_t data, uint8_t control) : control_(control) {
    trace.startData = data;
    trace.startControl = control;
  }
  void Control(uint8_t value) {
    control_ = value;
    Add(2, value, true);
  }
  void Cs(bool high) { Control(high ? control_ & ~0x08 : control_ | 0x08); }
  void Sck(bool high) { Control(high ? control_ & ~0x02 : control_ | 0x02); }
  void Si(bool high) { Control(high ? control_ | 0x04 : control_ & ~0x04); }
  void ReadSo(bool high) { Add(1, high ? 0x7F : 0xFF, false); }
  void Add(uint8_t offset, uint8_t value, bool write) {
    now_ += 1000;
    trace.events.push_back({now_, offset, value, write});
  }
  uint64_t now() const { return now_; }
  Trace trace;

 private:
  uint8_t control_;
  uint64_t now_ = 0;
};

TEST(DecoderTest, LineChangesFollowTheRegistersThroughTheInversions) {
  TraceBuilder t(0x00, 0x0B);
  t.Control(0x0B);  // nothing changes
  t.Add(0, 0xFF, true);
  t.Control(0x03);  // CS high
  t.Control(0x04);  // AUX, SCK, SI high, CS stays high
  t.ReadSo(true);
  const std::vector<LineChange> changes = LineChanges(t.trace);
  const std::vector<std::tuple<uint64_t, Line, bool>> expected = {{2000, Line::VCC, true},
                                                                  {3000, Line::CS, true},
                                                                  {4000, Line::SCK, true},
                                                                  {4000, Line::SI, true},
                                                                  {4000, Line::AUX, true}};
  ASSERT_EQ(changes.size(), expected.size());
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].ns, std::get<0>(expected[i])) << i;
    EXPECT_EQ(changes[i].line, std::get<1>(expected[i])) << i;
    EXPECT_EQ(changes[i].level, std::get<2>(expected[i])) << i;
  }
  EXPECT_EQ(ControlWrites(t.trace).size(), 3u);
}

TEST(DecoderTest, SpiFramesRunFromCsFallingToRisingWithMisoSampledBeforeEachEdge) {
  TraceBuilder t(0xFF, 0x03);
  t.Cs(false);
  const uint64_t start = t.now();
  const uint8_t mosi = 0xA5, miso = 0x3C;
  for (int i = 7; i >= 0; --i) {
    t.Si((mosi >> i) & 1);
    t.ReadSo(!((miso >> i) & 1));  // an older sample: the last one counts
    t.ReadSo((miso >> i) & 1);
    t.Sck(true);
    t.ReadSo(false);  // after the edge: belongs to the next bit
    t.Sck(false);
  }
  t.ReadSo((miso & 1) == 0);
  t.Cs(true);
  const uint64_t end = t.now();
  t.Cs(false);  // a second frame, cut after three bits
  for (int i = 0; i < 3; ++i) {
    t.Sck(true);
    t.Sck(false);
  }
  t.Cs(true);

  const std::vector<SpiFrame> frames = DecodeSpi(t.trace);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].startNs, start);
  EXPECT_EQ(frames[0].endNs, end);
  EXPECT_EQ(frames[0].bits, 8);
  EXPECT_EQ(frames[0].mosi, std::vector<uint8_t>{mosi});
  EXPECT_EQ(frames[0].miso, std::vector<uint8_t>{miso});
  EXPECT_EQ(frames[1].bits, 3);
  EXPECT_TRUE(frames[1].mosi.empty());
}

TEST(DecoderTest, MicrowireFrameCountsEdgesFromTheStartBitAndCollectsSamples) {
  TraceBuilder t(0xFF, 0x0B);  // CS low
  t.Cs(true);
  t.ReadSo(false);                                      // a ready poll sample before any clock
  for (bool bit : {false, false, true, true, false}) {  // two idle clocks, start, opcode 10
    t.Si(bit);
    t.Sck(true);
    t.Sck(false);
  }
  t.Sck(true);
  t.ReadSo(false);
  t.ReadSo(true);  // only the first read after an edge is its out sample
  t.Sck(false);
  t.Sck(true);  // an edge with no read after it adds no out sample
  t.Sck(false);
  t.Sck(true);
  t.ReadSo(true);
  t.Cs(false);
  t.ReadSo(true);  // deselected: not part of the frame

  const std::vector<MicrowireFrame> frames = DecodeMicrowire(t.trace);
  ASSERT_EQ(frames.size(), 1u);
  const MicrowireFrame& f = frames[0];
  EXPECT_EQ(f.risingEdges, 8);
  EXPECT_TRUE(f.started);
  EXPECT_EQ(f.in, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(f.out, (std::vector<bool>{false, true}));
  EXPECT_EQ(f.reads, (std::vector<bool>{false, false, true, true}));
}

MicrowireFrame FrameOf(const std::vector<std::pair<uint32_t, int>>& fields) {
  MicrowireFrame frame;
  frame.started = true;
  for (auto [value, bits] : fields) {
    for (int i = bits - 1; i >= 0; --i) frame.in.push_back((value >> i) & 1);
  }
  return frame;
}

TEST(DecoderTest, DescribeNamesEveryInstructionForTheGeometry) {
  struct Case {
    int addressBits, wordBits;
    std::vector<std::pair<uint32_t, int>> fields;
    const char* name;
    uint32_t address, data;
    bool hasData;
  };
  const Case cases[] = {
      {8, 16, {{0b10, 2}, {0xA7, 8}}, "READ", 0xA7, 0, false},
      {6, 16, {{0b01, 2}, {0x2A, 6}, {0xBEEF, 16}}, "WRITE", 0x2A, 0xBEEF, true},
      {11, 8, {{0b11, 2}, {0x7FF, 11}}, "ERASE", 0x7FF, 0, false},
      {8, 16, {{0b00, 2}, {0b11, 2}, {0, 6}}, "EWEN", 0xC0, 0, false},
      {10, 16, {{0b00, 2}, {0b00, 2}, {0, 8}}, "EWDS", 0x000, 0, false},
      {9, 8, {{0b00, 2}, {0b10, 2}, {0, 7}}, "ERAL", 0x100, 0, false},
      {7, 8, {{0b00, 2}, {0b01, 2}, {0, 5}, {0x5A, 8}}, "WRAL", 0x20, 0x5A, true},
      {8, 16, {{0b10, 2}, {0xA, 4}}, "?", 0, 0, false},                 // address cut
      {8, 16, {{0b01, 2}, {0x01, 8}, {0xFF, 8}}, "?", 0x01, 0, false},  // data cut
  };
  for (const Case& c : cases) {
    const MicrowireInstruction got =
        DescribeMicrowire(FrameOf(c.fields), c.addressBits, c.wordBits);
    EXPECT_EQ(got.name, c.name) << c.name << " A=" << c.addressBits;
    EXPECT_EQ(got.address, c.address) << c.name << " A=" << c.addressBits;
    EXPECT_EQ(got.data, c.data) << c.name;
    EXPECT_EQ(got.hasData, c.hasData) << c.name;
  }
}

// The 25xx instruction by its first byte and the part's address width, as
// the chip models take it: bit 3 of READ and WRITE is address bit 8 on the
// 25040, ignored on the 25010 and 25020, and no instruction on the
// two-byte parts.
TEST(DecoderTest, DescribeSpiNamesTheInstructionAndItsAddressForThePart) {
  struct Case {
    std::vector<uint8_t> mosi;
    int addressBytes;
    bool a8;  // the part carries address bit 8 in the instruction
    const char* name;
    uint32_t address;
    size_t dataFrom;
  };
  const Case cases[] = {
      {{0x06}, 1, true, "WREN", 0, 1},
      {{0x04}, 2, false, "WRDI", 0, 1},
      {{0x05, 0x00}, 1, false, "RDSR", 0, 1},
      {{0x01, 0x8C}, 2, false, "WRSR", 0, 1},
      {{0x03, 0x7E, 0xFF}, 1, false, "READ", 0x7E, 2},
      {{0x0B, 0x23}, 1, true, "READ", 0x123, 2},   // 25040: A8 set
      {{0x0B, 0x23}, 1, false, "READ", 0x023, 2},  // 25010: A ignored
      {{0x0A, 0xFF, 0x5A}, 1, true, "WRITE", 0x1FF, 2},
      {{0x02, 0x12, 0x34, 0x00}, 2, false, "WRITE", 0x1234, 3},
      {{0x03, 0x12}, 2, false, "READ", 0x12, 3},  // cut after one address byte
      {{0x0B, 0x00, 0x00}, 2, false, "?", 0, 1},  // no A bit on the two-byte parts
      {{0x09}, 1, true, "?", 0, 1},               // WRSR has no A bit
      {{0xFF}, 1, false, "?", 0, 1},
      {{}, 1, false, "", 0, 1},  // select with fewer than 8 clocks
  };
  for (const Case& c : cases) {
    SpiFrame frame;
    frame.mosi = c.mosi;
    const SpiInstruction got = DescribeSpi(frame, c.addressBytes, c.a8);
    const std::string which = (c.mosi.empty() ? "none" : std::to_string(c.mosi[0])) + " with " +
                              std::to_string(c.addressBytes) + " address bytes";
    EXPECT_EQ(got.name, c.name) << which;
    EXPECT_EQ(got.address, c.address) << which;
    EXPECT_EQ(got.dataFrom, c.dataFrom) << which;
  }
}

}  // namespace
}  // namespace lpt::sim
