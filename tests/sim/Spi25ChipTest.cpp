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
  void Make(const char* part, uint32_t pageBytes = 0, uint8_t blockProtect = 0, bool wpen = false) {
    Spi25Params params = DefaultSpi25Params(*FindChip(part));
    twcMs = params.info.twcMaxMs;  // the model's default cycle time
    if (pageBytes) params.pageBytes = pageBytes;
    params.blockProtect = blockProtect;
    params.wpen = wpen;
    // The parts above 512 bytes (25080 .. 25512) take a 16-bit address.
    wide = params.info.sizeBytes > 512;
    auto owned = std::make_unique<Spi25Chip>(params);
    chip = owned.get();
    socket.Insert(std::move(owned));
    pins.PowerUp(true);  // WP high: writes allowed
    pins.Cs(true);
  }
  std::vector<uint8_t>& memory() { return chip->Memory(); }
  uint8_t Rdsr() { return pins.Spi({kRdsr}, 1)[0]; }
  void Wren() { pins.Spi({kWren}); }
  // READ and WRITE with their address: two bytes on the larger parts, else
  // one byte with address bit 8 as bit 3 of the instruction.
  std::vector<uint8_t> Addressed(uint8_t instruction, uint32_t address) const {
    if (wide) {
      return {instruction, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
    }
    const uint8_t a8 = address & 0x100 ? spi25::kInstructionA8 : 0;
    return {static_cast<uint8_t>(instruction | a8), static_cast<uint8_t>(address)};
  }
  void Write(uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame = Addressed(spi25::kWrite, address);
    frame.insert(frame.end(), data.begin(), data.end());
    pins.Spi(frame);
  }
  void WriteEnabled(uint32_t address, std::vector<uint8_t> data) {
    Wren();
    Write(address, std::move(data));
    pins.WaitMs(twcMs);
  }
  std::vector<uint8_t> Read(uint32_t address, int count) {
    return pins.Spi(Addressed(spi25::kRead, address), count);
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
  bool wide = false;
};

// The larger parts, from their datasheets: size and the stricter page.
struct LargePart {
  const char* name;
  uint32_t size, page;
};
constexpr LargePart kLargeParts[] = {
    {"25080", 1024, 16},  {"25160", 2048, 16},  {"25320", 4096, 32},   {"25640", 8192, 32},
    {"25128", 16384, 64}, {"25256", 32768, 64}, {"25512", 65536, 128},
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
  for (const char* part : {"25010", "25020", "25040", "25080", "25640", "25512"}) {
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

TEST_F(Spi25Test, LargerPartsTakeASixteenBitAddressWithTheBitsAboveTheSizeDontCare) {
  for (const LargePart& p : kLargeParts) {
    SCOPED_TRACE(p.name);
    Make(p.name);
    ASSERT_EQ(memory().size(), p.size);
    for (uint32_t i = 0; i < p.size; ++i) memory()[i] = static_cast<uint8_t>(i ^ (i >> 8) * 37);
    // The high address byte selects: a lost or shifted byte reads the wrong block.
    const uint32_t top = p.size - 1, middle = p.size / 2 + 0x5A;
    EXPECT_EQ(Read(top, 1)[0], memory()[top]);
    EXPECT_EQ(Read(middle, 1)[0], memory()[middle]);
    EXPECT_EQ(Read(0xFFFF, 1)[0], memory()[0xFFFF % p.size]);
    EXPECT_EQ(Read((p.size | 0x0103) & 0xFFFF, 1)[0], memory()[0x0103]);
    // A READ of the whole memory comes back in one frame, wrapping to 0.
    std::vector<uint8_t> all = memory();
    all.push_back(memory()[0]);
    EXPECT_EQ(Read(0, static_cast<int>(p.size) + 1), all);

    WriteEnabled(0xFFFF, {0x11});
    EXPECT_EQ(memory()[top], 0x11);
    WriteEnabled(middle, {0x22});
    EXPECT_EQ(memory()[middle], 0x22);
  }
}

TEST_F(Spi25Test, LargerPartsHaveNoAddressBitInTheInstruction) {
  Make("25640");
  memory()[0x0010] = 0x00;
  memory()[0x0110] = 0x01;
  // 0x0B and 0x0A are no instruction here: SO floats, nothing is written and
  // the latch stays set.
  EXPECT_EQ(pins.Spi({uint8_t(spi25::kRead | spi25::kInstructionA8), 0x00, 0x10}, 1)[0], 0xFF);
  Wren();
  pins.Spi({uint8_t(spi25::kWrite | spi25::kInstructionA8), 0x00, 0x10, 0x3C});
  pins.WaitMs(twcMs);
  EXPECT_EQ(Rdsr(), 0x02);
  EXPECT_EQ(memory()[0x0010], 0x00);
  EXPECT_EQ(memory()[0x0110], 0x01);
}

TEST_F(Spi25Test, LargerPartsRollOverWithinTheirOwnPage) {
  for (const LargePart& p : kLargeParts) {
    SCOPED_TRACE(p.name);
    Make(p.name);
    // A full page from its start lands whole; one byte more wraps to the start.
    const uint32_t base = p.size - p.page;
    std::vector<uint8_t> data(p.page + 1);
    for (uint32_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    WriteEnabled(base, data);
    EXPECT_EQ(memory()[base], data[p.page]) << "the extra byte";
    for (uint32_t i = 1; i < p.page; ++i) ASSERT_EQ(memory()[base + i], data[i]) << i;
    EXPECT_EQ(memory()[base - 1], 0xFF) << "the page below";

    // From the last two bytes of a page, the third goes to its first.
    const uint32_t page = p.page * 3;
    WriteEnabled(page + p.page - 2, {0xA1, 0xA2, 0xA3});
    EXPECT_EQ(memory()[page + p.page - 2], 0xA1);
    EXPECT_EQ(memory()[page + p.page - 1], 0xA2);
    EXPECT_EQ(memory()[page], 0xA3);
    EXPECT_EQ(memory()[page + p.page], 0xFF) << "the next page";
  }
}

TEST_F(Spi25Test, WpenIsStatusBitSevenNonVolatileAndAbsentOnTheSmallParts) {
  Make("25320");
  EXPECT_EQ(Rdsr(), 0x00);
  Wrsr(0xFF);
  EXPECT_EQ(Rdsr(), 0x8C) << "WPEN and BP1:BP0 written, bits 4..6 read 0";
  PowerCycle();
  EXPECT_EQ(Rdsr(), 0x8C);
  Wrsr(0x04);
  EXPECT_EQ(Rdsr(), 0x04);

  Make("25160", 0, 0, true);
  EXPECT_EQ(Rdsr(), 0x80) << "set when the chip was made";

  Make("25040", 0, 0, true);
  EXPECT_EQ(Rdsr(), 0x00) << "the 25040 has no WPEN";
  Wrsr(0x80);
  EXPECT_EQ(Rdsr(), 0x00);
}

TEST_F(Spi25Test, OnTheLargerPartsWpLowLocksOnlyTheStatusRegisterAndOnlyWithWpen) {
  struct Case {
    bool wpen, wpHigh;
    bool statusWritable;
  };
  const Case cases[] = {
      {false, false, true},
      {false, true, true},
      {true, false, false},
      {true, true, true},
  };
  for (const char* part : {"25080", "25512"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(part) + (c.wpen ? " WPEN" : " no WPEN") +
                   (c.wpHigh ? ", WP high" : ", WP low"));
      Make(part, 0, 0, c.wpen);
      pins.Aux(c.wpHigh);
      WriteEnabled(0x20, {0x00});
      EXPECT_EQ(memory()[0x20], 0x00) << "memory writes ignore WP";
      const uint8_t before = Rdsr();
      Wrsr(static_cast<uint8_t>(before ^ 0x8C));  // WPEN and both BP bits flipped
      // A refused WRSR starts no cycle, so the latch stays set.
      EXPECT_EQ(Rdsr(), c.statusWritable ? before ^ 0x8C : before | 0x02);
      // BP1:BP0 still govern the memory, whatever WP does.
      if (chip->blockProtect() == 3) {
        WriteEnabled(0x21, {0x00});
        EXPECT_EQ(memory()[0x21], 0xFF) << "all protected";
      }
    }
  }
}

TEST_F(Spi25Test, BlockProtectionGuardsEachChipsRanges) {
  struct Case {
    const char* part;
    uint8_t bp;
    uint32_t firstProtected;
  };
  std::vector<Case> cases = {
      {"25010", 1, 0x60},  {"25010", 2, 0x40},  {"25010", 3, 0x00},
      {"25020", 1, 0xC0},  {"25020", 2, 0x80},  {"25020", 3, 0x00},
      {"25040", 1, 0x180}, {"25040", 2, 0x100}, {"25040", 3, 0x00},
  };
  // The larger parts: upper quarter, upper half, all.
  for (const LargePart& p : kLargeParts) {
    cases.push_back({p.name, 1, p.size - p.size / 4});
    cases.push_back({p.name, 2, p.size / 2});
    cases.push_back({p.name, 3, 0});
  }
  for (const Case& c : cases) {
    Make(c.part);
    const uint32_t top = static_cast<uint32_t>(memory().size()) - 1;
    // Bits 4..6 are never written; bit 7 is WPEN on the larger parts alone.
    Wrsr(static_cast<uint8_t>(0xF0 | c.bp << 2));
    ASSERT_EQ(Rdsr(), (wide ? 0x80 : 0x00) | c.bp << 2) << c.part;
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
