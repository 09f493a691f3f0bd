// The 93-series instruction set on simulated 93Cxx parts, every catalogue
// part in both organisations where the geometry matters: decoded
// instructions, the ready poll, and the chip's memory.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <string_view>

#include "SocketFixture.h"
#include "chips/Catalogue.h"
#include "support/RunErrors.h"

namespace lpt::test {
namespace {

using sim::Line;
using Bytes = std::vector<uint8_t>;

// The view owns no text, so it must refer to a name that outlives the parameter list, as Organised
// ensures by taking the catalogue's own name instead of keeping its argument.
struct Geometry {
  std::string_view chip;  // the catalogue's name, which the simulated socket takes
  int addressBits;
  int wordBits;
};

// A catalogue part in one organisation, as the geometry table gives it.
constexpr Geometry Organised(std::string_view part, int wordBits) {
  // The lookup is dereferenced without a check, so the part must be in the catalogue. For a
  // constexpr result such as k93C66x16, an unknown name stops the build.
  const ChipInfo chip = *FindChip(part);
  const MicrowireGeometry geometry = GeometryFor(chip, wordBits);
  return {chip.name, geometry.addressBits, geometry.wordBits};
}

// Eight address bits and 256 words of 16 bits; several tests below write these figures out as
// literals, so they hold for this part and organisation only.
constexpr Geometry k93C66x16 = Organised("93C66", 16);

// Every 93-series part of the catalogue in each organisation it has: the
// parts whose top address bit is don't-care (93C56, 93C76) send one bit more
// than their memory needs, and a frame written out for one width is wrong
// on the others.
std::vector<Geometry> EveryOrganisation() {
  std::vector<Geometry> geometries;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != ChipFamily::Microwire93) continue;
    for (int wordBits : {16, 8}) {
      if (HasWordBits(chip, wordBits)) geometries.push_back(Organised(chip.name, wordBits));
    }
  }
  return geometries;
}

// Used as the suffix of the parameterised test names, where gtest accepts only letters, digits and
// underscores and wants no duplicates; "93C66x16" satisfies both.
std::string Name(const Geometry& g) {
  return std::string(g.chip) + "x" + std::to_string(g.wordBits);
}

// gtest finds this by argument-dependent lookup and prints it in failure messages instead of the
// raw bytes, so it has to stay in the same namespace as Geometry.
void PrintTo(const Geometry& g, std::ostream* out) {
  *out << g.chip << " x" << g.wordBits << ", " << g.addressBits << " address bits";
}

// The commands take their geometry from the Mw variables rather than from arguments. OpenChip sets
// them, and Word, Mask and Describe read them at the time of the call, so a test that changes
// MwWordBits after OpenChip also changes what these helpers return.
class MicrowireTest : public SocketTest {
 protected:
  // Powered and deselected, ORG driven for the word width, geometry set, as
  // the Microwire commands prepare the socket.
  void OpenChip(const Geometry& g, const std::string& options = "") {
    // Options are appended to the chip name as they stand, so they must bring their own leading
    // comma, as in "93C66,fault=never-ready".
    Open(std::string(g.chip) + options);
    PowerUp();
    SetSelect(false);
    SetAuxLine(g.wordBits == 16);
    MwAddressBits = g.addressBits;
    MwWordBits = g.wordBits;
    info_ = *FindChip(g.chip);
    MwWordCount = static_cast<int32_t>(GeometryFor(info_, g.wordBits).words);
    // Bytes count up from 0x40 and wrap, so byte 0 holds 0x40 and byte 192 holds 0x00.
    // Neighbouring bytes differ, which makes a write to the wrong address visible.
    std::iota(memory().begin(), memory().end(), uint8_t{0x40});
    // The edges of the preparation must not be in the trace, because the tests take frame 0 to be
    // their first instruction and some expect no events at all.
    trace().Clear();
  }

  // The index counts words, not bytes, and a 16-bit word lies low byte first: word 1 is bytes 2
  // and 3, and 0x34, 0x12 there give 0x1234.
  uint32_t Word(uint32_t index) {
    if (MwWordBits == 16) return memory()[2 * index] | (memory()[2 * index + 1] << 8);
    return memory()[index];
  }
  uint32_t Mask() const { return MwWordBits == 16 ? 0xFFFF : 0xFF; }
  std::vector<sim::MicrowireFrame> Frames() { return sim::DecodeMicrowire(trace()); }
  sim::MicrowireInstruction Describe(const sim::MicrowireFrame& frame) {
    return sim::DescribeMicrowire(frame, MwAddressBits, MwWordBits);
  }
  // The data-in level throughout a frame, or nothing when it changed inside.
  std::optional<bool> SiDuring(const sim::MicrowireFrame& frame) {
    // With no recorded change up to the start of the frame the answer is low. A change exactly at
    // the start counts as the frame's level, and one exactly at its end is not inside it.
    bool level = false;
    for (const sim::LineChange& change : Changes(Line::SI)) {
      if (change.ns <= frame.startNs) level = change.level;
      if (change.ns > frame.startNs && change.ns < frame.endNs) return std::nullopt;
    }
    return level;
  }
  // Given a frame's endNs, this counts the pulses sent after that frame was over, which the
  // frame's own risingEdges leaves out.
  int RisingEdgesAfter(uint64_t ns) {
    int edges = 0;
    for (const sim::LineChange& change : Changes(Line::SCK))
      edges += change.ns > ns && change.level;
    return edges;
  }

  // Set by OpenChip only; a test that calls Open directly cannot take cycle times from here.
  ChipInfo info_{};
};

class MicrowireGeometryTest : public MicrowireTest,
                              public ::testing::WithParamInterface<Geometry> {};

INSTANTIATE_TEST_SUITE_P(EveryPartBothOrganisations, MicrowireGeometryTest,
                         ::testing::ValuesIn(EveryOrganisation()),
                         [](const ::testing::TestParamInfo<Geometry>& info) {
                           return Name(info.param);
                         });

TEST_P(MicrowireGeometryTest, EachInstructionCarriesItsBitsForTheGeometry) {
  struct Case {
    const char* name;
    std::function<void()> run;
    uint32_t address;  // of the low A bits; the four-bit forms send A - 2 zeros
    bool hasData;
    int bitsAfterStart;  // in terms of A and W, below
    bool dataInAfter;
  };
  const Geometry& g = GetParam();
  const int a = g.addressBits, w = g.wordBits;
  const uint32_t value = 0xABCD & ((1u << w) - 1);
  // The arguments carry bits above the address field to show that these are dropped: with eight
  // address bits READ is given 0x1FF and must send 0xFF, and WRITE is given 0xFFFFFF05 and must
  // send 5. WRAL's data has its upper half set for the same reason.
  const uint32_t top = (1u << a) - 1;
  uint8_t buffer[2];
  // The counts leave out the start bit. With eight address bits and 16-bit words, READ takes 2 + 8
  // + 16 = 26. EWEN's four opcode bits and six zeros make 10, the same as 2 + 8. EWDS has 36 in
  // every geometry, since its 32 extra pulses fall inside the frame.
  const Case cases[] = {
      {"READ", [&] { MwRead(top | (top + 1), 1, buffer); }, top, false, 2 + a + w, true},
      {"WRITE", [&] { MwWrite(5 | ~top, 0xABCD); }, 5, true, 2 + a + w, true},
      {"EWEN", [] { MwEraseWriteEnable(); }, 0, false, 2 + a, false},
      {"EWDS", [] { MwEraseWriteDisable(); }, 0, false, 4 + 32, false},
      {"ERAL", [] { MwEraseAll(); }, 0, false, 2 + a, false},
      {"WRAL", [] { MwWriteAll(0xFFFFABCD); }, 0, true, 2 + a + w, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenChip(g);
    c.run();
    const std::vector<sim::MicrowireFrame> frames = Frames();
    // Commands that poll for ready add a second frame, so the count is only a lower bound and the
    // instruction itself is always the first.
    ASSERT_GE(frames.size(), 1u);
    const sim::MicrowireFrame& frame = frames[0];
    EXPECT_TRUE(frame.started);
    EXPECT_EQ(frame.risingEdges, 1 + c.bitsAfterStart) << "start bit and the rest";
    ASSERT_EQ(static_cast<int>(frame.in.size()), c.bitsAfterStart);
    const sim::MicrowireInstruction instruction = Describe(frame);
    EXPECT_EQ(instruction.name, c.name);
    // The four-bit opcodes reach two bits into the address field, so those two bits are masked off
    // before the comparison: eight address bits leave 0xFF >> 2 = 0x3F.
    const bool longOpcode = instruction.name != "READ" && instruction.name != "WRITE";
    EXPECT_EQ(instruction.address & (longOpcode ? top >> 2 : top), c.address);
    EXPECT_EQ(instruction.hasData, c.hasData);
    if (c.hasData) {
      EXPECT_EQ(instruction.data, value);
    }

    // Each command leaves select and clock low, but the data line keeps a level of its own: high
    // after READ and WRITE, low after the others.
    const sim::Pins pins = socket().pins();
    EXPECT_FALSE(pins.cs);
    EXPECT_FALSE(pins.sck);
    EXPECT_EQ(pins.si, c.dataInAfter);
    ResetPorts();
  }
}

TEST_F(MicrowireTest, EnableEndsDeselectedWith32PulsesAndDisableGivesThemSelected) {
  OpenChip(k93C66x16);
  MwEraseWriteEnable();
  std::vector<sim::MicrowireFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(RisingEdgesAfter(frames[0].endNs), 32);

  // Without this the frame of the enable would still be frames[0], and its 32 trailing pulses
  // would be counted again below.
  trace().Clear();
  MwEraseWriteDisable();
  frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].risingEdges, 1 + 4 + 32);
  // The 36 bits after the start bit are the four zeros of the opcode and 32 clocks with the data
  // line held low.
  EXPECT_EQ(frames[0].in, std::vector<bool>(36, false));
  EXPECT_EQ(RisingEdgesAfter(frames[0].endNs), 0);
}

TEST_P(MicrowireGeometryTest, ChipExecutesProgrammingOnlyWhileEnabled) {
  const Geometry& g = GetParam();
  OpenChip(g);
  const Bytes initial = memory();
  const uint32_t waitMs = info_.twcMaxMs;

  MwWrite(1, 0x1234);
  MwEraseAll();
  MwWriteAll(0);
  // Waiting out a full write cycle first means that a cycle started by mistake would have reached
  // the memory before the comparison.
  Sleep(waitMs);
  EXPECT_EQ(memory(), initial) << "ignored before EWEN";

  MwEraseWriteEnable();
  MwWrite(1, 0x1234);
  // One finding for the whole test, although MwWrite is called three times: the calls before EWEN
  // and after EWDS start no cycle, so their polls meet no busy chip.
  ExpectFinding(kMwWritePollStartBit, 1);
  Sleep(waitMs);  // the write's poll returns before its cycle ends (see below)
  uint8_t buffer[4] = {};
  MwRead(1, 1, buffer);
  EXPECT_EQ(Word(1), 0x1234 & Mask());
  EXPECT_EQ(buffer[0], 0x34);
  if (g.wordBits == 16) {
    EXPECT_EQ(buffer[1], 0x12);
  }
  Bytes expected = initial;
  // Word 1 begins at byte 2 in x16 and at byte 1 in x8. Comparing the whole memory also catches a
  // write that spilled into a neighbour.
  expected[g.wordBits == 16 ? 2 : 1] = 0x34;
  if (g.wordBits == 16) expected[3] = 0x12;
  EXPECT_EQ(memory(), expected) << "only word 1 changed";

  MwEraseAll();  // its poll waits for the cycle: no pause needed
  EXPECT_EQ(memory(), Bytes(memory().size(), 0xFF));
  MwWriteAll(0xA55A);
  for (uint32_t i = 0; i < static_cast<uint32_t>(MwWordCount); ++i) {
    ASSERT_EQ(Word(i), 0xA55A & Mask()) << "word " << i;
  }

  const Bytes written = memory();
  MwEraseWriteDisable();
  // The memory now holds 0xA55A, or 0x5A in x8, so a zero written here or an erase to 0xFF would
  // both show.
  MwWrite(2, 0);
  MwEraseAll();
  Sleep(waitMs);
  EXPECT_EQ(memory(), written) << "ignored after EWDS";
}

// The chip sends one continuous bit stream, highest bit of each word first, and the reader cuts it
// at its own width. Memory FF FF 00 40 is the x16 words 0xFFFF and 0x4000; the first nine bits are
// 0x1FF, stored as 0xFF, and the next nine take seven ones and then 01, giving 0x1FD, stored as
// 0xFD.
TEST_F(MicrowireTest, ReadStoresWordsAsBufferElements) {
  struct Case {
    const char* name;
    Geometry geometry;
    int wordBits;  // read width, may differ from the chip's
    Bytes memoryStart;
    Bytes expected;  // the first elements, then one untouched sentinel
  } cases[] = {
      {"x16 word low byte first",
       k93C66x16,
       16,
       {0x34, 0x12, 0x78, 0x56},
       {0x34, 0x12, 0x78, 0x56, 0xEE}},
      {"9-bit words are bytes, bit 8 dropped",
       k93C66x16,
       9,
       {0x00, 0x80, 0x00, 0x00},
       {0x00, 0x00, 0xEE}},
      {"9-bit words run on across word boundaries",
       k93C66x16,
       9,
       {0xFF, 0xFF, 0x00, 0x40},
       {0xFF, 0xFD, 0xEE}},
      {"10-bit words take two bytes", k93C66x16, 10, {0xC0, 0xFF, 0x00, 0x00}, {0xFF, 0x03, 0xEE}},
      {"x8 bytes",
       Organised("93C86", 8),
       8,
       {0x12, 0x34, 0x56, 0x78},
       {0x12, 0x34, 0x56, 0x78, 0xEE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenChip(c.geometry);
    std::copy(c.memoryStart.begin(), c.memoryStart.end(), memory().begin());
    // Changed only after OpenChip, so the chip stays in its own organisation while the read uses
    // another width.
    MwWordBits = c.wordBits;
    Bytes buffer(8, 0xEE);
    // Widths up to 9 are stored in one byte and wider ones in two, low byte first. The sentinel is
    // left out of the count: five expected bytes at 16 bits make (5 - 1) / 2 = 2 words.
    const int32_t elementBytes = c.wordBits < 10 ? 1 : 2;
    const int32_t count = static_cast<int32_t>(c.expected.size() - 1) / elementBytes;
    MwRead(0, count, buffer.data());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.expected.size()), c.expected);
    ResetPorts();
  }
}

TEST_F(MicrowireTest, WholeChipReadFillsTheBuffer) {
  for (const Geometry& g : {k93C66x16, Organised("93C66", 8)}) {
    SCOPED_TRACE(Name(g));
    OpenChip(g);
    const int32_t elementBytes = g.wordBits / 8;
    // The extra byte at the end is a sentinel that shows a read running past the last element.
    Bytes buffer(256 * elementBytes + 1, 0xEE);
    MwRead(0, 256, buffer.data());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1),
              Bytes(memory().begin(), memory().begin() + 256 * elementBytes));
    EXPECT_EQ(buffer.back(), 0xEE);
    const std::vector<sim::MicrowireFrame> frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    // All 256 words come out under one instruction, without a new address for each: for x16 that
    // is 1 + 2 + 8 + 4096 = 4107 rises.
    EXPECT_EQ(frames[0].risingEdges, 1 + 2 + g.addressBits + 256 * g.wordBits);
    ResetPorts();
  }
}

TEST_F(MicrowireTest, ReadOfNoWordsSendsTheInstructionOnly) {
  OpenChip(k93C66x16);
  uint8_t buffer[1] = {0xEE};
  MwRead(0x42, 0, buffer);
  const std::vector<sim::MicrowireFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].risingEdges, 1 + 2 + 8);
  EXPECT_EQ(Describe(frames[0]).address, 0x42u);
  EXPECT_TRUE(frames[0].reads.empty());
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_FALSE(socket().pins().cs);
  EXPECT_FALSE(socket().pins().sck);
}

TEST_F(MicrowireTest, ShifterAndPulsesAtTheirSmallestCounts) {
  OpenChip(k93C66x16);
  MwSendBits(5, 0);
  MwClockPulses(0);
  MwClockPulses(-3);
  EXPECT_TRUE(trace().events.empty());

  MwSendBits(5, 3);
  // The chip takes data on the rising clock, so the data level is followed through the changes and
  // noted at each rise; 5 in three bits gives 1, 0, 1, highest bit first.
  std::vector<bool> levelsAtRise;
  bool si = false;
  for (const sim::LineChange& change : sim::LineChanges(trace())) {
    if (change.line == Line::SI) si = change.level;
    if (change.line == Line::SCK && change.level) levelsAtRise.push_back(si);
  }
  EXPECT_EQ(levelsAtRise, (std::vector<bool>{true, false, true}));
  // The shifter returns with the clock still high after the last bit, so lowering it is left to
  // whoever calls it.
  EXPECT_TRUE(socket().pins().sck);
  EXPECT_TRUE(socket().pins().si);
}

// The programming poll of ERAL and WRAL: data low, sample before each pulse,
// done at the first high sample.
TEST_F(MicrowireTest, EraseAndWriteAllPollUntilTheCycleEnds) {
  struct Case {
    const char* name;
    std::function<void()> run;
    uint32_t cycleMs;
  };
  const ChipInfo info = *FindChip("93C66");
  const Case cases[] = {
      {"ERAL", [] { MwEraseAll(); }, info.teralMaxMs},
      {"WRAL", [] { MwWriteAll(0x55AA); }, info.twralMaxMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenChip(k93C66x16);
    MwEraseWriteEnable();
    // With the enable's frame and pulses gone, frame 0 is the instruction and frame 1 its poll.
    trace().Clear();
    c.run();
    const std::vector<sim::MicrowireFrame> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    const sim::MicrowireFrame& poll = frames[1];
    ASSERT_GE(poll.reads.size(), 2u);
    EXPECT_EQ(poll.reads, [&] {
      std::vector<bool> expected(poll.reads.size(), false);
      expected.back() = true;
      return expected;
    }());
    EXPECT_EQ(poll.risingEdges, static_cast<int>(poll.reads.size()));
    EXPECT_GE(poll.endNs - frames[0].endNs, c.cycleMs * kNsPerMs);
    EXPECT_EQ(SiDuring(poll), std::optional<bool>(false));
    EXPECT_FALSE(socket().pins().cs);
    ResetPorts();
  }
}

TEST_F(MicrowireTest, ReadyChipCostsOnePollPass) {
  for (const char* sim : {"93c66", "empty"}) {
    SCOPED_TRACE(sim);
    // OpenChip cannot be used here, as "empty" is not a catalogue part. ERAL carries no data word,
    // so the address width is the only geometry set. An empty socket reads high and therefore
    // passes for a ready chip.
    Open(sim);  // a 93C66 without EWEN ignores the erase and starts no cycle
    PowerUp();
    SetSelect(false);
    MwAddressBits = 8;
    trace().Clear();
    MwEraseAll();
    const std::vector<sim::MicrowireFrame> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].reads, std::vector<bool>{true});
    EXPECT_EQ(frames[1].risingEdges, 1);
    // The sample comes before the pulse.
    uint64_t sampled = 0, rose = 0;
    for (const sim::TraceEvent& event : trace().events) {
      // Zero stands for "not found yet", so only the first read at or after the start of the poll
      // is kept; the loop below does the same for the first clock rise.
      if (event.ns >= frames[1].startNs && !event.write && sampled == 0) sampled = event.ns;
    }
    for (const sim::LineChange& change : Changes(Line::SCK)) {
      if (change.ns >= frames[1].startNs && change.level && rose == 0) rose = change.ns;
    }
    EXPECT_LT(sampled, rose);
    ResetPorts();
  }
}

TEST_F(MicrowireTest, NeverReadyChipCostsExactlyTheLimitAndTheCommandReturns) {
  OpenChip(k93C66x16, ",fault=never-ready");
  MwEraseWriteEnable();
  trace().Clear();
  const uint64_t start = now();
  MwEraseAll();
  const std::vector<sim::MicrowireFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  const sim::MicrowireFrame& poll = frames[1];
  // Each pass takes one sample and gives one pulse, so both counts equal the limit. The command
  // then returns normally, with select and clock low, and does not report that the chip never
  // became ready.
  EXPECT_EQ(poll.reads.size(), static_cast<size_t>(kMwReadyPollLimit));
  EXPECT_EQ(poll.risingEdges, kMwReadyPollLimit);
  EXPECT_EQ(std::count(poll.reads.begin(), poll.reads.end(), true), 0);
  EXPECT_GE(now() - start, 4000 * kNsPerMs);
  EXPECT_FALSE(socket().pins().cs);
  EXPECT_FALSE(socket().pins().sck);
}

// WRITE polls with the data line high, so the first pulse on a busy chip is
// also a start bit: the chip takes its status off DO, the floating output
// reads high and the poll ends while the cycle still runs. A caller writing
// word after word waits the cycle time between the writes.
TEST_F(MicrowireTest, WritePollHoldsDataHighAndEndsBeforeTheCycle) {
  OpenChip(k93C66x16);
  MwEraseWriteEnable();
  trace().Clear();
  MwWrite(7, 0x0BAD);
  const std::vector<sim::MicrowireFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  const sim::MicrowireFrame& poll = frames[1];
  EXPECT_EQ(SiDuring(poll), std::optional<bool>(true));
  EXPECT_EQ(poll.reads, (std::vector<bool>{false, true}));
  EXPECT_LT(poll.endNs - frames[0].endNs, info_.twcMaxMs * kNsPerMs);

  for (uint32_t address = 8; address < 12; ++address) {
    // The pause comes before each write because the previous one, beginning with word 7, is still
    // in its cycle when MwWrite returns.
    Sleep(info_.twcMaxMs);
    // The address is repeated in both bytes, 0x0808 for word 8, so a word stored at the wrong
    // place is recognised.
    MwWrite(address, static_cast<int32_t>(address * 0x101));
  }
  Sleep(info_.twcMaxMs);
  uint8_t buffer[10] = {};
  MwRead(7, 5, buffer);
  EXPECT_EQ(buffer[0] | (buffer[1] << 8), 0x0BAD);
  for (uint32_t i = 1; i < 5; ++i) {
    EXPECT_EQ(Word(7 + i), (7 + i) * 0x101) << "word " << 7 + i;
  }
  // One finding for each write that started a cycle: word 7 and words 8 to 11.
  ExpectFinding(kMwWritePollStartBit, 5);
}

TEST_F(MicrowireTest, BadArgumentsRaiseBeforeAnyLineChanges) {
  struct Case {
    const char* name;
    int addressBits, wordBits;
    std::function<void()> run;
  };
  uint8_t buffer[2] = {};
  // The filler of the four-bit opcodes is the address width less 2, so 259 gives 257, one above
  // the limit of 256, while 258 is still accepted. For INT32_MIN + 1 that subtraction does not fit
  // in 32 bits, and the call must raise all the same.
  const Case cases[] = {
      {"negative WRITE value", 8, 16, [] { MwWrite(0, -1); }},
      {"shifter above 256 bits", 8, 16, [] { MwSendBits(0, 257); }},
      {"READ address bits", 257, 16, [&] { MwRead(0, 1, buffer); }},
      {"READ word bits", 8, 257, [&] { MwRead(0, 1, buffer); }},
      {"WRITE address bits", 257, 16, [] { MwWrite(0, 0); }},
      {"WRITE word bits", 8, 257, [] { MwWrite(0, 0); }},
      {"EWEN filler", 259, 16, [] { MwEraseWriteEnable(); }},
      {"EWEN filler overflowing", INT32_MIN + 1, 16, [] { MwEraseWriteEnable(); }},
      {"ERAL filler", 259, 16, [] { MwEraseAll(); }},
      {"WRAL filler", 259, 16, [] { MwWriteAll(0); }},
      {"WRAL word bits", 8, 257, [] { MwWriteAll(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenChip(k93C66x16);
    // Set after OpenChip, which would otherwise overwrite them with the chip's own geometry.
    MwAddressBits = c.addressBits;
    MwWordBits = c.wordBits;
    EXPECT_THROW(c.run(), RangeError);
    EXPECT_TRUE(trace().events.empty());
    ResetPorts();
  }
}

TEST_F(MicrowireTest, FieldsUpTo256BitsAreSent) {
  OpenChip(k93C66x16);
  MwSendBits(0x80000001, 256);
  int rising = 0, highAtRise = 0;
  bool si = false;
  for (const sim::LineChange& change : sim::LineChanges(trace())) {
    if (change.line == Line::SI) si = change.level;
    if (change.line == Line::SCK && change.level) {
      ++rising;
      highAtRise += si;
    }
  }
  EXPECT_EQ(rising, 256);
  // The value has two bits set, 31 and 0, and 256 positions go through its 32 bits eight times: 8
  // * 2 = 16 high levels.
  EXPECT_EQ(highAtRise, 16) << "bit positions repeat every 32";

  MwAddressBits = 258;  // EWEN's filler is then exactly 256 bits
  trace().Clear();
  EXPECT_NO_THROW(MwEraseWriteEnable());
  EXPECT_FALSE(trace().events.empty());
}

}  // namespace
}  // namespace lpt::test
