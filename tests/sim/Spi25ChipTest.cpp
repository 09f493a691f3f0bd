// The 25-series model against its datasheet, driven over the socket's pins.
#include <gtest/gtest.h>

#include <memory>

#include "PinDriver.h"
#include "sim/Datasheet.h"
#include "sim/Spi25Chip.h"

namespace lpt::sim {
namespace {

using spi25::kRdsr, spi25::kWrdi, spi25::kWren, spi25::kWrsr;

class Spi25Test : public ::testing::Test {
 protected:
  void Make(const char* part, uint32_t pageBytes = 0, uint8_t blockProtect = 0) {
    Spi25Params params = DefaultSpi25Params(*FindChip(part));
    twcMs = params.info.twcMaxMs;  // the model's default cycle time
    if (pageBytes) params.pageBytes = pageBytes;
    params.blockProtect = blockProtect;
    auto owned = std::make_unique<Spi25Chip>(params);
    chip = owned.get();
    socket.Insert(std::move(owned));
    pins.PowerUp(true);  // WP high: writes allowed
    pins.Cs(true);
  }
  std::vector<uint8_t>& memory() { return chip->Memory(); }
  uint8_t Rdsr() { return pins.Spi({kRdsr}, 1)[0]; }
  void Wren() { pins.Spi({kWren}); }
  // READ and WRITE carry address bit 8 as bit 3 of the instruction.
  static uint8_t WithA8(uint8_t instruction, uint32_t address) {
    return static_cast<uint8_t>(instruction | (address & 0x100 ? spi25::kInstructionA8 : 0));
  }
  void Write(uint32_t address, std::vector<uint8_t> data) {
    data.insert(data.begin(), {WithA8(spi25::kWrite, address), static_cast<uint8_t>(address)});
    pins.Spi(data);
  }
  void WriteEnabled(uint32_t address, std::vector<uint8_t> data) {
    Wren();
    Write(address, std::move(data));
    pins.WaitMs(twcMs);
  }
  std::vector<uint8_t> Read(uint32_t address, int count) {
    return pins.Spi({WithA8(spi25::kRead, address), static_cast<uint8_t>(address)}, count);
  }
  void Wrsr(uint8_t value) {
    Wren();
    pins.Spi({kWrsr, value});
    pins.WaitMs(twcMs);
  }
  void PowerCycle() {
    pins.Power(false);
    pins.Power(true);
  }

  Clock clock{Clock::Mode::Virtual};
  Socket socket{clock};
  test::PinDriver pins{socket};
  Spi25Chip* chip = nullptr;
  uint64_t twcMs = 0;
};

TEST_F(Spi25Test, WrenSetsTheLatchOnlyWhenCsRisesAfterExactlyEightBits) {
  struct Case {
    std::vector<uint8_t> bytes;
    int bits;
    uint8_t status;
  };
  const Case cases[] = {
      {{kWren}, 8, 0x02}, {{kWren}, 7, 0x00}, {{kWren, 0x00}, 9, 0x00}, {{kWren, kWren}, 16, 0x00}};
  Make("25040");
  for (const Case& c : cases) {
    pins.Spi({kWrdi});
    pins.Spi(c.bytes, 0, c.bits);
    EXPECT_EQ(Rdsr(), c.status) << c.bits << " bits";
  }
}

TEST_F(Spi25Test, LatchIsClearedByWrdiByPowerUpAndAtTheEndOfEveryCycle) {
  Make("25020");
  EXPECT_EQ(Rdsr(), 0x00);
  Wren();
  ASSERT_EQ(Rdsr(), 0x02);
  pins.Spi({kWrdi});
  EXPECT_EQ(Rdsr(), 0x00);

  Wren();
  PowerCycle();
  EXPECT_EQ(Rdsr(), 0x00);
  // CS falling while unpowered opens no frame: the WREN before is not taken again.
  Wren();
  pins.Power(false);
  pins.Cs(false);
  pins.Power(true);
  pins.Cs(true);
  EXPECT_EQ(Rdsr(), 0x00);

  WriteEnabled(0x10, {0x55});
  EXPECT_EQ(Rdsr(), 0x00);
  Wrsr(0x00);
  EXPECT_EQ(Rdsr(), 0x00);
  EXPECT_EQ(memory()[0x10], 0x55);
}

TEST_F(Spi25Test, WriteAndWrsrWithoutTheLatchChangeNothing) {
  Make("25040");
  Write(0x10, {0x00});
  pins.Spi({kWrsr, 0x0C});
  pins.WaitMs(twcMs);
  EXPECT_EQ(memory()[0x10], 0xFF);
  EXPECT_EQ(Rdsr(), 0x00);
}

TEST_F(Spi25Test, BusyForTheWriteCycleAnsweringOnlyRdsr) {
  Make("25040");
  memory()[0x11] = 0x00;
  Wren();
  Write(0x10, {0x12});
  EXPECT_EQ(memory()[0x10], 0x12);
  EXPECT_EQ(Rdsr(), 0xFF);
  // Ignored while busy: READ leaves SO floating, WREN sets nothing.
  EXPECT_EQ(Read(0x11, 1), std::vector<uint8_t>{0xFF});
  Wren();
  pins.Wait(twcMs * 1'000'000 - 200'000);
  EXPECT_EQ(Rdsr(), 0xFF);
  pins.Wait(200'000);
  EXPECT_EQ(Rdsr(), 0x00);
  EXPECT_EQ(Read(0x10, 2), (std::vector<uint8_t>{0x12, 0x00}));
}

TEST_F(Spi25Test, PageWriteWrapsTheLowAddressBitsWithinThePage) {
  struct Case {
    uint32_t page, start;
    std::vector<uint8_t> data;
    std::vector<std::pair<uint32_t, uint8_t>> expected;
  };
  const Case cases[] = {
      {16, 0x11E, {1, 2, 3}, {{0x11E, 1}, {0x11F, 2}, {0x110, 3}, {0x120, 0xFF}}},
      {8, 0x0E, {1, 2, 3}, {{0x0E, 1}, {0x0F, 2}, {0x08, 3}, {0x10, 0xFF}}},
      // A 17th byte lands on the first one again.
      {16, 0x20, std::vector<uint8_t>(17, 0x33), {{0x20, 0x33}, {0x2F, 0x33}, {0x30, 0xFF}}},
  };
  for (const Case& c : cases) {
    Make("25040", c.page);
    WriteEnabled(c.start, c.data);
    for (auto [address, value] : c.expected) {
      EXPECT_EQ(memory()[address], value) << "page " << c.page << " at " << std::hex << address;
    }
  }
}

TEST_F(Spi25Test, SequentialReadWrapsFromTheTopToZero) {
  for (const char* part : {"25010", "25020", "25040"}) {
    Make(part);
    const uint32_t size = static_cast<uint32_t>(memory().size());
    for (uint32_t i = 0; i < size; ++i) memory()[i] = static_cast<uint8_t>(i * 7 + 1);
    const std::vector<uint8_t> expected = {memory()[size - 2], memory()[size - 1], memory()[0],
                                           memory()[1]};
    EXPECT_EQ(Read(size - 2, 4), expected) << part;
  }
}

TEST_F(Spi25Test, InstructionBitThreeIsAddressBitEightOnlyOnThe25040) {
  struct Case {
    const char* part;
    uint8_t instructionA8, addressByte;
    uint32_t reaches;
  };
  const Case cases[] = {
      {"25040", 0x08, 0x10, 0x110},
      {"25040", 0x00, 0x10, 0x010},
      {"25020", 0x08, 0x10, 0x010},
      {"25010", 0x08, 0x90, 0x010},  // beyond 128 bytes the address bits are don't-care
  };
  for (const Case& c : cases) {
    Make(c.part);
    memory()[c.reaches] = 0x5A;
    EXPECT_EQ(pins.Spi({uint8_t(spi25::kRead | c.instructionA8), c.addressByte}, 1)[0], 0x5A)
        << c.part;
    Wren();
    pins.Spi({uint8_t(spi25::kWrite | c.instructionA8), c.addressByte, 0x3C});
    pins.WaitMs(twcMs);
    EXPECT_EQ(memory()[c.reaches], 0x3C) << c.part;
  }
}

TEST_F(Spi25Test, BlockProtectionGuardsEachChipsRanges) {
  struct Case {
    const char* part;
    uint8_t bp;
    uint32_t firstProtected;
  };
  const Case cases[] = {
      {"25010", 1, 0x60},  {"25010", 2, 0x40},  {"25010", 3, 0x00},
      {"25020", 1, 0xC0},  {"25020", 2, 0x80},  {"25020", 3, 0x00},
      {"25040", 1, 0x180}, {"25040", 2, 0x100}, {"25040", 3, 0x00},
  };
  for (const Case& c : cases) {
    Make(c.part);
    const uint32_t top = static_cast<uint32_t>(memory().size()) - 1;
    Wrsr(static_cast<uint8_t>(0xF0 | c.bp << 2));  // only BP1:BP0 are written
    ASSERT_EQ(Rdsr(), c.bp << 2) << c.part;
    for (uint32_t address : {c.firstProtected, top}) WriteEnabled(address, {0x00});
    EXPECT_EQ(memory()[c.firstProtected], 0xFF) << c.part << " bp " << int(c.bp);
    EXPECT_EQ(memory()[top], 0xFF) << c.part << " bp " << int(c.bp);
    if (c.firstProtected > 0) {
      WriteEnabled(c.firstProtected - 1, {0x00});
      EXPECT_EQ(memory()[c.firstProtected - 1], 0x00) << c.part << " bp " << int(c.bp);
    }
  }
}

TEST_F(Spi25Test, BlockProtectBitsAreNonVolatile) {
  Make("25040", 0, 2);
  EXPECT_EQ(Rdsr(), 0x08);
  Wrsr(0x04);
  PowerCycle();
  EXPECT_EQ(Rdsr(), 0x04);
}

TEST_F(Spi25Test, WpLowRefusesMemoryAndStatusWrites) {
  Make("25040");
  pins.Aux(false);
  WriteEnabled(0x20, {0x00});
  Wrsr(0x0C);
  EXPECT_EQ(memory()[0x20], 0xFF);
  EXPECT_EQ(chip->blockProtect(), 0);
  pins.Aux(true);
  WriteEnabled(0x20, {0x00});
  EXPECT_EQ(memory()[0x20], 0x00);
}

TEST_F(Spi25Test, InstructionCutByCsRisingIsDiscarded) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int bits;
  };
  const Case cases[] = {
      {"WRITE cut in its data byte", {spi25::kWrite, 0x30, 0x00}, 20},
      {"WRITE cut in its second data byte", {spi25::kWrite, 0x30, 0x00, 0x00}, 28},
      {"WRITE cut in its address", {spi25::kWrite, 0x30, 0x00}, 12},
      {"WRSR cut in its value", {kWrsr, 0x0C}, 12},
  };
  for (const Case& c : cases) {
    Make("25040");
    Wren();
    pins.Spi(c.bytes, 0, c.bits);
    EXPECT_EQ(Rdsr(), 0x02) << c.what;  // no cycle started, the latch still set
    EXPECT_EQ(memory()[0x30], 0xFF) << c.what;
    EXPECT_EQ(memory()[0x31], 0xFF) << c.what;
  }
}

TEST_F(Spi25Test, FirstOutputBitFollowsTheFallingEdgeEndingTheAddress) {
  Make("25040");
  memory()[0x05] = 0x00;
  pins.Cs(false);
  const uint16_t frame = 0x0305;  // READ, address 5
  for (int i = 15; i >= 0; --i) {
    pins.Si((frame >> i) & 1);
    pins.Sck(true);
    if (i == 0) {
      EXPECT_TRUE(pins.So()) << "SO floats until the falling edge";
    }
    pins.Sck(false);
  }
  EXPECT_FALSE(pins.So());
  pins.Cs(true);
  EXPECT_TRUE(pins.So());
}

TEST_F(Spi25Test, PowerLossMidCycleLeavesTheBytesBeingWrittenUndefined) {
  Make("25040");
  Wren();
  Write(0x40, {0x01, 0x02});
  pins.WaitMs(1);
  pins.Power(false);
  EXPECT_EQ(chip->UndefinedBytes(), (std::vector<uint32_t>{0x40, 0x41}));
  pins.Power(true);
  EXPECT_EQ(Rdsr(), 0x00);
  EXPECT_EQ(Read(0x40, 3),
            (std::vector<uint8_t>{kUndefinedByteMarker, kUndefinedByteMarker, 0xFF}));

  // A completed write defines the byte again; a loss after the cycle harms nothing.
  WriteEnabled(0x41, {0x07});
  PowerCycle();
  EXPECT_EQ(chip->UndefinedBytes(), std::vector<uint32_t>{0x40});
  EXPECT_EQ(memory()[0x41], 0x07);
}

}  // namespace
}  // namespace lpt::sim
