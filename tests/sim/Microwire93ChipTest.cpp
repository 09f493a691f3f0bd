// The 93-series model against its datasheet, for every part in each
// organisation it has, driven over the socket's pins. Every frame is built from the
// part's geometry (address bits per size and organisation).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "MicrowireDriver.h"
#include "sim/Microwire93Chip.h"

namespace lpt::sim {
namespace {

using test::MicrowireDriver;

// One test parameter: a catalogue name and the word width to drive it in. The width sets the
// geometry, the ORG level at power-up and the size of the values written, so all three agree.
struct ChipCase {
  const char* name;
  int wordBits;
};

// Both parts of the name are needed: a part with an ORG pin is listed in two widths, and
// googletest refuses duplicate names. {"93C46", 8} becomes 93C46x8.
std::string ChipCaseName(const ::testing::TestParamInfo<ChipCase>& info) {
  return std::string(info.param.name) + "x" + std::to_string(info.param.wordBits);
}

class Microwire93Test : public ::testing::TestWithParam<ChipCase> {
 protected:
  // FindChip's result is dereferenced unchecked, so a name in the list below must exist in the
  // catalogue. Members are initialised in declaration order, which is why info stands before g,
  // and pins before bus.
  Microwire93Test()
      : info(*FindChip(GetParam().name)), g(GeometryFor(info, GetParam().wordBits)), bus(pins, g) {
    auto owned = std::make_unique<Microwire93Chip>(DefaultMicrowire93Params(info));
    // The plain pointer is taken before ownership moves to the socket, since owned is empty
    // afterwards. It stays good while the socket keeps this chip.
    chip = owned.get();
    socket.Insert(std::move(owned));
    pins.PowerUp(g.wordBits == 16);  // ORG on AUX
  }
  // The highest value a word can hold, 0xFFFF or 0xFF. It is also what an erased word reads as, so
  // the tests compare with Mask() to say "erased" or "untouched".
  uint32_t Mask() const { return (1u << g.wordBits) - 1; }
  // Word i as the memory image holds it.
  uint32_t Word(uint32_t i) {
    auto& m = chip->Memory();
    // The low byte comes first: bytes 0x5A, 0xA5 at 2 * i give 0xA55A. In x8 a word is simply the
    // byte at i.
    return g.wordBits == 16 ? m[2 * i] | m[2 * i + 1] << 8 : m[i];
  }
  // Writes the model's memory directly, with no instruction, write enable or cycle time, so a test
  // can set up contents without relying on what it checks.
  void SetWord(uint32_t i, uint32_t value) {
    auto& m = chip->Memory();
    if (g.wordBits == 16) {
      m[2 * i] = uint8_t(value);
      m[2 * i + 1] = uint8_t(value >> 8);
    } else {
      m[i] = uint8_t(value);
    }
  }
  // Asks the model itself, because DO cannot tell ready from floating: both read high.
  bool Busy() { return chip->busy(clock.NowNs()); }

  ChipInfo info;
  MicrowireGeometry g;
  // The model's default cycle times are the catalogue's maxima.
  const uint64_t writeMs = info.twcMaxMs, eraseAllMs = info.teralMaxMs,
                 writeAllMs = info.twralMaxMs;
  // The order from here to bus matters: socket refers to clock, pins to socket and bus to pins, so
  // each must be built before the next and destroyed after it.
  Clock clock{Clock::Mode::Virtual};
  Socket socket{clock};
  test::PinDriver pins{socket};
  MicrowireDriver bus;
  Microwire93Chip* chip = nullptr;
};

TEST_P(Microwire93Test, PowersUpWriteDisabledAndEwenEwdsGateWrites) {
  // The two bytes of 0xA55A differ, so a swapped byte order shows up in x16. In x8 the mask leaves
  // 0x5A.
  const uint32_t last = g.words - 1, value = 0xA55A & Mask();
  bus.Write(last, value);
  pins.WaitMs(writeMs);
  EXPECT_EQ(Word(last), Mask()) << "written while disabled";

  bus.Ewen();
  bus.Write(last, value);
  pins.WaitMs(writeMs);
  EXPECT_EQ(Word(last), value);
  if (g.wordBits == 16) {
    EXPECT_EQ(chip->Memory()[2 * last], 0x5A);  // low byte first
    EXPECT_EQ(chip->Memory()[2 * last + 1], 0xA5);
  }

  // After EWDS none of the three should start a cycle, so they follow each other without waits.
  // Word 0 is still erased and the last word holds value, so a write of 0 or an erase that got
  // through would be visible.
  bus.Ewds();
  bus.Write(0, 0);
  bus.Erase(last);
  bus.Eral();
  pins.WaitMs(eraseAllMs);
  EXPECT_EQ(Word(0), Mask());
  EXPECT_EQ(Word(last), value);
}

TEST_P(Microwire93Test, ReadGivesDummyZeroThenWordsOnWithWrapAndNoDummyBetween) {
  // Neighbouring words get different values, also after masking to 8 bits because the multiplier
  // is odd. A repeated or skipped word therefore cannot pass unnoticed.
  for (uint32_t i = 0; i < g.words; ++i) SetWord(i, (i * 0x1357 + 0x2468) & Mask());
  // Starts as true so that only a real low sample on DO can make the check below pass.
  bool dummy = true;
  // Starting two words before the end makes four words cross the wrap: with 64 words the read
  // covers 62, 63, 0 and 1. A dummy bit between words would shift all that follow.
  const std::vector<uint32_t> words = bus.Read(g.words - 2, 4, &dummy);
  EXPECT_FALSE(dummy);
  EXPECT_EQ(words, (std::vector<uint32_t>{Word(g.words - 2), Word(g.words - 1), Word(0), Word(1)}));
}

TEST_P(Microwire93Test, WriteEraseWriteAllAndEraseAllChangeTheRightWords) {
  // Starting from all zeros makes a stray erase of a neighbour visible, which an erased array
  // would hide.
  for (uint32_t i = 0; i < g.words; ++i) SetWord(i, 0);
  bus.Ewen();
  bus.Write(3, 0x1234 & Mask());  // over a non-erased word: the chip erases first
  pins.WaitMs(writeMs);
  EXPECT_EQ(Word(3), 0x1234 & Mask());
  EXPECT_EQ(Word(2), 0u);
  EXPECT_EQ(Word(4), 0u);

  // Only the top word may turn to ones; the word below it must keep its 0.
  bus.Erase(g.words - 1);
  pins.WaitMs(writeMs);
  EXPECT_EQ(Word(g.words - 1), Mask());
  EXPECT_EQ(Word(g.words - 2), 0u);

  bus.Wral(0xC33C & Mask());
  pins.WaitMs(writeAllMs);
  for (uint32_t i = 0; i < g.words; ++i) ASSERT_EQ(Word(i), 0xC33C & Mask()) << i;

  bus.Eral();
  pins.WaitMs(eraseAllMs);
  // Goes through the bytes rather than the words, so the whole array is checked whatever the
  // organisation.
  for (uint8_t byte : chip->Memory()) ASSERT_EQ(byte, 0xFF);
}

TEST_P(Microwire93Test, ReadyBusyShowsOnDoUntilCsFallsOrAStartBit) {
  // One programming instruction with its cycle time. send is a plain function pointer, so its
  // lambda cannot capture the fixture and gets the driver as an argument.
  struct Case {
    const char* what;
    uint64_t cycleMs;
    void (*send)(MicrowireDriver&);
  };
  const Case cases[] = {
      {"WRITE", writeMs, [](MicrowireDriver& b) { b.Write(1, 0); }},
      {"ERASE", writeMs, [](MicrowireDriver& b) { b.Erase(1); }},
      {"ERAL", eraseAllMs, [](MicrowireDriver& b) { b.Eral(); }},
      {"WRAL", writeAllMs, [](MicrowireDriver& b) { b.Wral(0); }},
  };
  bus.Ewen();
  for (const Case& c : cases) {
    c.send(bus);
    // The send ended with CS falling, which starts the cycle. SelectAndSample raises CS again and
    // leaves the chip selected for the clock that follows.
    EXPECT_FALSE(bus.SelectAndSample()) << c.what << ": busy shows low";
    pins.Si(false);
    pins.Pulse();  // a clock with DI low is no start bit
    EXPECT_FALSE(pins.So()) << c.what;
    pins.Cs(false);
    EXPECT_FALSE(bus.SelectAndSample()) << c.what << ": shown again on the next selection";
    // Seven pin steps of 1000 ns have passed since CS fell to start the cycle. This wait therefore
    // ends 193 us before the cycle does, and the next one 7 us after it.
    pins.Wait(c.cycleMs * 1'000'000 - 200'000);
    EXPECT_FALSE(pins.So()) << c.what << ": still busy just before the cycle time";
    pins.Wait(200'000);
    EXPECT_TRUE(pins.So()) << c.what << ": ready";
    pins.Cs(false);
  }

  // A start bit ends the display even while busy: DO floats from then on.
  bus.Write(1, 0);
  ASSERT_FALSE(bus.SelectAndSample());
  // DI high at a rising clock is a start bit. The cycle goes on, as Busy() shows, but DO is
  // released and reads high.
  pins.Si(true);
  pins.Pulse();
  EXPECT_TRUE(Busy());
  EXPECT_TRUE(pins.So());
  pins.Cs(false);
  // Selecting again while the cycle still runs does not bring the low level back: the start bit
  // ended the display for good.
  EXPECT_TRUE(bus.SelectAndSample());
  pins.Cs(false);
}

TEST_P(Microwire93Test, InstructionsAreIgnoredWhileBusy) {
  bus.Ewen();
  bus.Write(0, 0);
  // Aimed at another word, so that a write wrongly accepted or queued would leave a 0 in word 1.
  bus.Write(1, 0);  // during the first cycle
  const std::vector<uint32_t> duringCycle = bus.Read(0, 1);
  // A floating DO reads as ones, so an unanswered READ returns Mask().
  EXPECT_EQ(duringCycle, std::vector<uint32_t>{Mask()}) << "READ answered while busy";
  pins.WaitMs(writeMs);
  EXPECT_EQ(Word(0), 0u);
  EXPECT_EQ(Word(1), Mask());
  EXPECT_EQ(bus.Read(0, 2), (std::vector<uint32_t>{0, Mask()}));
}

TEST_P(Microwire93Test, ClocksBeforeTheStartBitAndAfterTheLastBitAreIgnored) {
  bus.Ewen();
  // The frame is sent by hand because the extra clocks must fall inside one selection, while the
  // driver's Write drops CS right after the last data bit.
  pins.MwSelect();
  pins.MwBits(0, 5);  // leading clocks with DI low
  pins.MwBits(mw93::kStartBit, mw93::kStartBits);
  pins.MwBits(mw93::kWrite, mw93::kOpcodeBits);
  pins.MwBits(2, g.addressBits);
  pins.MwBits(0x5A5A & Mask(), g.wordBits);
  pins.MwBits(0xFF, 8);  // trailing clocks with DI high: no new instruction
  pins.Cs(false);
  pins.WaitMs(writeMs);
  EXPECT_EQ(Word(2), 0x5A5A & Mask());
  // Words 3 and 0 must stay erased: the eight extra ones may neither run on into the next word nor
  // count as a new instruction.
  EXPECT_EQ(Word(3), Mask());
  EXPECT_EQ(Word(0), Mask());
}

TEST_P(Microwire93Test, PowerLossMidWriteLeavesTheWordUndefinedAndDisablesWrites) {
  bus.Ewen();
  bus.Write(5, 0);
  // Stops part way through the cycle, so the power goes while word 5 is being programmed.
  pins.WaitMs(1);
  pins.Power(false);
  pins.Power(true);
  // UndefinedBytes reports byte addresses, not words: word 5 is bytes 10 and 11 in x16, and byte 5
  // in x8.
  const std::vector<uint32_t> expected =
      g.wordBits == 16 ? std::vector<uint32_t>{10, 11} : std::vector<uint32_t>{5};
  EXPECT_EQ(chip->UndefinedBytes(), expected);
  for (uint32_t byte : expected) EXPECT_EQ(chip->Memory()[byte], kUndefinedByteMarker);
  EXPECT_FALSE(Busy());
  EXPECT_FALSE(chip->writeEnabled());
  // Sent without a new EWEN, so the word stays erased only if the power loss cleared the write
  // enable.
  bus.Write(6, 0);
  pins.WaitMs(writeMs);
  EXPECT_EQ(Word(6), Mask()) << "EWEN survived the power loss";
}

// The parts with an ORG pin in both organisations; the A variants are x8
// only, the B variants x16 only.
INSTANTIATE_TEST_SUITE_P(
    EveryPartBothOrganisations, Microwire93Test,
    ::testing::Values(ChipCase{"93C46", 16}, ChipCase{"93C46", 8}, ChipCase{"93C56", 16},
                      ChipCase{"93C56", 8}, ChipCase{"93C66", 16}, ChipCase{"93C66", 8},
                      ChipCase{"93C76", 16}, ChipCase{"93C76", 8}, ChipCase{"93C86", 16},
                      ChipCase{"93C86", 8}, ChipCase{"93C46A", 8}, ChipCase{"93C46B", 16},
                      ChipCase{"93C56A", 8}, ChipCase{"93C56B", 16}, ChipCase{"93C66A", 8},
                      ChipCase{"93C66B", 16}, ChipCase{"93C76A", 8}, ChipCase{"93C76B", 16},
                      ChipCase{"93C86A", 8}, ChipCase{"93C86B", 16}),
    ChipCaseName);

TEST(Microwire93AddressTest, TopAddressBitIsIgnoredOnlyOn93C56And93C76) {
  struct Case {
    const char* part;
    int wordBits;
    // field is the address as sent, word the one it must reach. The 93C56 x16 takes 8 address bits
    // for 128 words, so 0x85 reaches word 0x05; the 93C66 has 256 words and uses all 8 bits.
    uint32_t field, word;
  };
  const Case cases[] = {
      {"93C56", 16, 0x85, 0x05},  {"93C56", 8, 0x105, 0x05},  {"93C76", 16, 0x205, 0x05},
      {"93C76", 8, 0x405, 0x05},  {"93C46", 16, 0x25, 0x25},  {"93C46", 8, 0x45, 0x45},
      {"93C66", 16, 0x85, 0x85},  {"93C66", 8, 0x105, 0x105}, {"93C86", 16, 0x205, 0x205},
      {"93C86", 8, 0x405, 0x405},
  };
  for (const Case& c : cases) {
    const ChipInfo info = *FindChip(c.part);
    const MicrowireGeometry g = GeometryFor(info, c.wordBits);
    Clock clock(Clock::Mode::Virtual);
    Socket socket(clock);
    test::PinDriver pins(socket);
    MicrowireDriver bus(pins, g);
    socket.Insert(std::make_unique<Microwire93Chip>(DefaultMicrowire93Params(info)));
    pins.PowerUp(c.wordBits == 16);
    bus.Ewen();
    bus.Write(c.field, 0x42);
    pins.WaitMs(info.twcMaxMs);
    // The low byte of the word, where 0x42 is stored in either width: word 0x05 is byte 10 in x16
    // and byte 5 in x8.
    const uint32_t byte = c.wordBits == 16 ? 2 * c.word : c.word;
    EXPECT_EQ(socket.chip()->Memory()[byte], 0x42) << c.part << " x" << c.wordBits;
    // Reads through the address without the extra bit, so both forms are shown to mean the same
    // word.
    EXPECT_EQ(bus.Read(c.word, 1), std::vector<uint32_t>{0x42}) << c.part << " x" << c.wordBits;
  }
}

TEST(Microwire93OrgTest, TiedOrgOverridesTheAuxPin) {
  const ChipInfo info = *FindChip("93C66");
  Microwire93Params params = DefaultMicrowire93Params(info);
  params.org = 8;
  Clock clock(Clock::Mode::Virtual);
  Socket socket(clock);
  test::PinDriver pins(socket);
  MicrowireDriver bus(pins, GeometryFor(info, 8));
  socket.Insert(std::make_unique<Microwire93Chip>(params));
  pins.PowerUp(true);  // AUX high would mean x16
  bus.Ewen();
  // The last byte takes a full 9-bit x8 address. Its neighbour 0x1FE staying 0xFF shows that one
  // byte was written and not a 16-bit word.
  bus.Write(0x1FF, 0x24);
  pins.WaitMs(info.twcMaxMs);
  EXPECT_EQ(socket.chip()->Memory()[0x1FF], 0x24);
  EXPECT_EQ(socket.chip()->Memory()[0x1FE], 0xFF);
}

TEST(Microwire93OrgTest, FixedOrganisationPartsIgnoreTheOrgLine) {
  struct Case {
    const char* part;
    int wordBits;             // the part's own, from its suffix
    uint32_t words;           // in that organisation
    int addressBits;          // likewise
    std::optional<int> tied;  // ORG tied in the socket against the part's width
  };
  // From the datasheets' geometry table: A is x8, B is x16.
  const Case cases[] = {
      {"93C46A", 8, 128, 7, {}},    {"93C46B", 16, 64, 6, {}},   {"93C56A", 8, 256, 9, {}},
      {"93C56B", 16, 128, 8, {}},   {"93C66A", 8, 512, 9, {}},   {"93C66B", 16, 256, 8, {}},
      {"93C76A", 8, 1024, 11, {}},  {"93C76B", 16, 512, 10, {}}, {"93C86A", 8, 2048, 11, {}},
      {"93C86B", 16, 1024, 10, {}}, {"93C66A", 8, 512, 9, 16},   {"93C86B", 16, 1024, 10, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + (c.tied ? " with ORG tied" : " with ORG on AUX"));
    Microwire93Params params = DefaultMicrowire93Params(*FindChip(c.part));
    params.org = c.tied;
    Clock clock(Clock::Mode::Virtual);
    Socket socket(clock);
    test::PinDriver pins(socket);
    // Built from the table's own numbers and not by GeometryFor, so a wrong catalogue entry cannot
    // agree with itself.
    const MicrowireGeometry g{c.addressBits, c.wordBits, c.words};
    MicrowireDriver bus(pins, g);
    socket.Insert(std::make_unique<Microwire93Chip>(params));
    pins.PowerUp(c.wordBits == 8);  // AUX says the other organisation

    // The dummy 0 comes right after the part's own number of address bits.
    pins.MwSelect();
    pins.MwBits(mw93::kStartBit, mw93::kStartBits);
    pins.MwBits(mw93::kRead, mw93::kOpcodeBits);
    // A part that followed ORG would fail one of the two checks. The 93C66A needs 9 address bits;
    // as x16 it would take 8 and show the dummy 0 too early. The 93C66B needs 8; as x8 it would
    // still float after them.
    pins.MwBits(0, c.addressBits - 1);
    EXPECT_TRUE(pins.So()) << "DO floats until the last address bit";
    pins.MwBits(0, 1);
    EXPECT_FALSE(pins.So()) << "the dummy 0";
    pins.Cs(false);

    // The top word takes the whole width, in the part's own byte layout.
    const uint32_t value = c.wordBits == 16 ? 0x1234 : 0x5A;
    bus.Ewen();
    bus.Write(c.words - 1, value);
    pins.WaitMs(FindChip(c.part)->twcMaxMs);
    const std::vector<uint8_t>& memory = socket.chip()->Memory();
    // Words times bytes per word: 512 * 1 for the 93C66A and 256 * 2 for the 93C66B, both 512
    // bytes. The checks below index from the end and rely on this size.
    ASSERT_EQ(memory.size(), c.words * static_cast<uint32_t>(c.wordBits / 8));
    if (c.wordBits == 16) {
      EXPECT_EQ(memory[memory.size() - 2], 0x34);
      EXPECT_EQ(memory[memory.size() - 1], 0x12);
    } else {
      EXPECT_EQ(memory[memory.size() - 1], 0x5A);
      // In x8 the byte before the top one must stay erased, or the part has taken a 16-bit word.
      EXPECT_EQ(memory[memory.size() - 2], 0xFF);
    }
    EXPECT_EQ(bus.Read(c.words - 1, 1), std::vector<uint32_t>{value});
  }
}

}  // namespace
}  // namespace lpt::sim
