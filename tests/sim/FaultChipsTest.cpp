// Fault models chosen by name, as a person would on the command line.
#include <gtest/gtest.h>

#include <memory>

#include "MicrowireDriver.h"
#include "sim/Datasheet.h"
#include "sim/SimConfig.h"

namespace lpt::sim {
namespace {

// Builds chips from option strings and drives them through the socket's pins, checking how each
// fault appears on the bus and, where it matters, in the chip's memory. Every test starts with
// Make, which swaps the chip in the one shared socket and powers it up, so a test can move from an
// SPI part to a Microwire one. Waits run on the virtual clock.
class FaultTest : public ::testing::Test {
 protected:
  void Make(const std::string& options) {
    SimConfig config = ParseSimConfig(options);
    socket.Insert(MakeChip(config));
    pins.PowerUp(true);
  }
  uint8_t SpiStatus() { return pins.Spi({spi25::kRdsr}, 1)[0]; }
  void SpiWrite(uint8_t address, uint8_t value) {
    pins.Spi({spi25::kWren});
    pins.Spi({spi25::kWrite, address, value});
  }

  // Declaration order matters: the socket is built from the clock and the pin driver from the
  // socket.
  Clock clock{Clock::Mode::Virtual};
  Socket socket{clock};
  test::PinDriver pins{socket};
};

TEST_F(FaultTest, EmptyAndStuckSocketsShowOneLevelWhateverIsSent) {
  const std::pair<const char*, bool> cases[] = {
      {"empty", true}, {"stuck-high", true}, {"stuck-low", false}};
  for (auto [name, level] : cases) {
    Make(name);
    pins.Cs(true);
    const std::vector<uint8_t> expected(2, level ? 0xFF : 0x00);
    EXPECT_EQ(pins.Spi({spi25::kRead, 0x00}, 2), expected) << name;
    pins.Power(false);
    // Without power even the stuck-low socket reads high.
    EXPECT_TRUE(pins.So()) << name << " unpowered";
  }
}

TEST_F(FaultTest, WritesIgnoredRunsTheCyclesButChangesNothing) {
  Make("25040,fault=writes-ignored");
  pins.Cs(true);
  const uint64_t spiCycleMs = FindChip("25040")->twcMaxMs;
  SpiWrite(0x10, 0x00);
  EXPECT_EQ(SpiStatus(), 0xFF);
  pins.WaitMs(spiCycleMs);
  // The status write needs its own WREN; reading 0x00 after the cycle shows that the 0x0C was not
  // stored.
  pins.Spi({spi25::kWren});
  pins.Spi({spi25::kWrsr, 0x0C});
  pins.WaitMs(spiCycleMs);
  EXPECT_EQ(SpiStatus(), 0x00);
  EXPECT_EQ(socket.chip()->Memory()[0x10], 0xFF);

  Make("93c66,fault=writes-ignored");
  test::MicrowireDriver bus(pins, GeometryFor(*FindChip("93C66"), 16));
  bus.Ewen();
  bus.Write(7, 0x0000);
  EXPECT_FALSE(bus.SelectAndSample());
  pins.WaitMs(FindChip("93C66")->twcMaxMs);
  // CS is still high from SelectAndSample, so the line shows ready without a new select.
  EXPECT_TRUE(pins.So());
  pins.Cs(false);
  EXPECT_EQ(bus.Read(7, 1), std::vector<uint32_t>{0xFFFF});
}

TEST_F(FaultTest, NeverReadyChipsStayBusy) {
  Make("25020,fault=never-ready");
  pins.Cs(true);
  SpiWrite(0x10, 0x00);
  pins.WaitMs(10'000);
  EXPECT_EQ(SpiStatus(), 0xFF);

  Make("93c46,fault=never-ready");
  test::MicrowireDriver bus(pins, GeometryFor(*FindChip("93C46"), 16));
  bus.Ewen();
  bus.Eral();
  pins.WaitMs(10'000);
  EXPECT_FALSE(bus.SelectAndSample());
}

TEST_F(FaultTest, BadBitReadsInvertedWhileTheMemoryHoldsTheTruth) {
  Make("25040,fault=bad-bit,bad-addr=0x110,bad-bit=3");
  pins.Cs(true);
  std::vector<uint8_t>& memory = socket.chip()->Memory();
  memory[0x10F] = memory[0x110] = memory[0x111] = 0x00;
  // Address 0x10F is sent as A8 in the instruction plus 0x0F, so the second byte read is 0x110,
  // where bit 3 inverted gives 0x08.
  EXPECT_EQ(pins.Spi({spi25::kRead | spi25::kInstructionA8, 0x0F}, 3),
            (std::vector<uint8_t>{0x00, 0x08, 0x00}));
  EXPECT_EQ(memory[0x110], 0x00);

  Make("93c66,fault=bad-bit,bad-addr=17,bad-bit=7");  // the high byte of word 8
  std::vector<uint8_t>& words = socket.chip()->Memory();
  words[16] = words[17] = words[18] = 0x00;
  test::MicrowireDriver bus(pins, GeometryFor(*FindChip("93C66"), 16));
  // Byte 17 is the high byte of word 8, so bit 7 inverted gives 0x8000; word 9 pairs the cleared
  // byte 18 with byte 19, still 0xFF.
  EXPECT_EQ(bus.Read(8, 2), (std::vector<uint32_t>{0x8000, 0xFF00}));
}

}  // namespace
}  // namespace lpt::sim
