// The 25-series instruction set on the simulated 25040: decoded frames,
// their timing, and what the chip model ends up holding.
#include <algorithm>
#include <numeric>
#include <random>

#include "SocketFixture.h"
#include "sim/Datasheet.h"
#include "support/RunErrors.h"

namespace lpt::test {
namespace {

using sim::Line;
using sim::spi25::kRead, sim::spi25::kWrdi, sim::spi25::kWren, sim::spi25::kWrite,
    sim::spi25::kWrsr;
using Bytes = std::vector<uint8_t>;

// READ and WRITE with address bit 8 in the instruction.
constexpr uint8_t kReadA8 = kRead | sim::spi25::kInstructionA8;
constexpr uint8_t kWriteA8 = kWrite | sim::spi25::kInstructionA8;

// The routines under test drive single lines, so the tests judge them by three things they leave
// behind: the trace decoded into frames, the chip's memory, and the time that passed.
class SpiTest : public SocketTest {
 protected:
  // A powered 25040 with write protection released and a known memory.
  void OpenChip(const std::string& options = "25040") {
    Open(options);
    PowerUp();
    // The values wrap at 256: address 0x00 holds 0x40, 0xBF holds 0xFF, 0xC0 holds 0x00, and 0x100
    // holds 0x40 again. Both halves of a 25040 therefore look alike, and it is the head of a
    // frame, not the data, that tells address 0x000 from 0x100.
    std::iota(memory().begin(), memory().end(), uint8_t{0x40});
    // This line drives the chip's write-protect pin; low would block the writes most tests depend
    // on.
    SetAuxLine(true);
    // Cleared last, so power-up and the write-protect change do not show up among the frames a
    // test counts.
    trace().Clear();
  }
  std::vector<sim::SpiFrame> Frames() { return sim::DecodeSpi(trace()); }
  // The instruction and address bytes that open a frame.
  static Bytes Head(const sim::SpiFrame& frame, size_t n) {
    // The limit keeps a frame shorter than n from being read past its end; the shorter result then
    // fails the comparison.
    return Bytes(frame.mosi.begin(), frame.mosi.begin() + std::min(n, frame.mosi.size()));
  }
  static Bytes RandomBytes(size_t n, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failing run can be repeated
    // with the same bytes on any platform.
    std::mt19937 generator(seed);
    Bytes data(n);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(generator() & 0xFF);
    return data;
  }
};

TEST_F(SpiTest, ReadSendsAddressBit8InTheInstructionAndReturnsMemory) {
  // A 25040 has 512 bytes and needs nine address bits. Bit 8 travels in the instruction and higher
  // bits are dropped: 0x3A5 has bit 8 set and low byte 0xA5, so it reaches 0x1A5, while 0x200 has
  // bit 8 clear and reaches 0x000.
  struct Case {
    int32_t address;
    uint8_t instruction, addressByte;
    uint32_t chipAddress;
  } cases[] = {
      {0x000, kRead, 0x00, 0x000},   {0x0FF, kRead, 0xFF, 0x0FF}, {0x100, kReadA8, 0x00, 0x100},
      {0x1FF, kReadA8, 0xFF, 0x1FF}, {0x200, kRead, 0x00, 0x000}, {0x3A5, kReadA8, 0xA5, 0x1A5},
  };
  OpenChip();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    trace().Clear();
    Bytes buffer(3, 0);
    SpiRead(buffer.data(), c.address, 3);

    const std::vector<sim::SpiFrame> frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Head(frames[0], 2), (Bytes{c.instruction, c.addressByte}));
    // One instruction byte, one address byte and three data bytes.
    EXPECT_EQ(frames[0].bits, 5 * 8);
    // The chip's address counter wraps at the end of memory, so a read from 0x1FF continues at
    // 0x000 and 0x001.
    const Bytes expected = {memory()[c.chipAddress], memory()[(c.chipAddress + 1) % 512],
                            memory()[(c.chipAddress + 2) % 512]};
    EXPECT_EQ(buffer, expected);
  }
}

TEST_F(SpiTest, TwoAddressBytesCarryASixteenBitAddressWithThePlainInstruction) {
  struct Case {
    int32_t address;
    Bytes head;  // instruction and address bytes
    // The chip has 8192 bytes and uses 13 of the 16 bits sent: 0x12345 goes out as 0x2345, which
    // selects 0x0345.
    uint32_t chipAddress;
  } cases[] = {
      {0x0000, {kRead, 0x00, 0x00}, 0x0000},
      {0x0100, {kRead, 0x01, 0x00}, 0x0100},  // no A8 in the instruction
      {0x1FFF, {kRead, 0x1F, 0xFF}, 0x1FFF},
      {0x12345, {kRead, 0x23, 0x45}, 0x0345},  // bits above 15 are not sent
  };
  OpenChip("25640");
  // A setting shared by all the SPI routines, not an argument, so it stays in force until it is
  // set back to 1 below.
  SpiAddressBytes = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    trace().Clear();
    Bytes buffer(2, 0);
    SpiRead(buffer.data(), c.address, 2);
    const std::vector<sim::SpiFrame> frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Head(frames[0], 3), c.head);
    EXPECT_EQ(frames[0].bits, 5 * 8);
    EXPECT_EQ(buffer, (Bytes{memory()[c.chipAddress], memory()[(c.chipAddress + 1) % 8192]}));
  }

  trace().Clear();
  const Bytes data = {0x11, 0x22, 0x33};
  // The block crosses 0x200 on purpose: the third byte must carry into the high address byte, from
  // 0x01 0xFF to 0x02 0x00.
  SpiWriteBlock(data.data(), 0x1FE, 3);
  const std::vector<Bytes> expected = {
      {kWren}, {kWrite, 0x01, 0xFE, 0x11}, {kWren}, {kWrite, 0x01, 0xFF, 0x22},
      {kWren}, {kWrite, 0x02, 0x00, 0x33},
  };
  const std::vector<sim::SpiFrame> frames = Frames();
  ASSERT_EQ(frames.size(), expected.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].mosi, expected[i]) << i;
  EXPECT_EQ(Bytes(memory().begin() + 0x1FE, memory().begin() + 0x201), data);

  // The one-byte form again, as the window always uses it.
  SpiAddressBytes = 1;
  trace().Clear();
  Bytes one(1, 0);
  SpiRead(one.data(), 0x1A5, 1);
  // The chip is still a 25640, which expects two address bytes, so this compares what was sent and
  // not the data that came back.
  EXPECT_EQ(Head(Frames().at(0), 2), (Bytes{kReadA8, 0xA5}));
}

TEST_F(SpiTest, ReceiveTakesTheFirstLevelAsBit7) {
  OpenChip();
  // 0x80 and 0x01 mirror each other, so a reversed bit order would swap them; 0x35 would come back
  // as 0xAC.
  const Bytes patterns = {0x80, 0x01, 0x35, 0xFE};
  std::copy(patterns.begin(), patterns.end(), memory().begin());
  Bytes buffer(patterns.size(), 0);
  SpiRead(buffer.data(), 0, static_cast<int32_t>(buffer.size()));
  EXPECT_EQ(buffer, patterns);
}

TEST_F(SpiTest, SendByteDrivesEachBitBeforeItsRisingEdgeWithTheFullWaits) {
  OpenChip();
  SpiSendByte(0x05);

  std::vector<bool> levelsAtRise;
  bool si = false;  // PowerOn leaves data-in low
  // Zero stands for "no such edge yet" and skips the check that would need it. With 0x05 the data
  // line stays low for five bits, so the first rising clock edges have no data change to measure
  // from.
  uint64_t lastSiChange = 0, lastRise = 0, lastFall = 0;
  // Sending a byte does not select the chip, so there is no frame to decode and the single line
  // changes are examined instead.
  for (const sim::LineChange& change : sim::LineChanges(trace())) {
    if (change.line == Line::SI) {
      if (lastFall != 0) {
        EXPECT_GE(change.ns - lastFall, 30 * kNsPerUs) << "data hold";
      }
      si = change.level;
      lastSiChange = change.ns;
    } else if (change.line == Line::SCK && change.level) {
      // The chip samples its input on the rising clock edge, so the level at this moment is the
      // bit it would receive.
      levelsAtRise.push_back(si);
      lastRise = change.ns;
      if (lastSiChange != 0) {
        EXPECT_GE(change.ns - lastSiChange, 30 * kNsPerUs) << "data setup";
      }
    } else if (change.line == Line::SCK) {
      EXPECT_GE(change.ns - lastRise, 30 * kNsPerUs) << "clock high time";
      lastFall = change.ns;
    }
  }
  EXPECT_EQ(levelsAtRise,
            (std::vector<bool>{false, false, false, false, false, true, false, true}));
  // The clock is left low, while the data line keeps the level of the last bit, which is 1 for
  // 0x05.
  EXPECT_FALSE(socket().pins().sck);
  EXPECT_TRUE(socket().pins().si);
  EXPECT_TRUE(socket().pins().cs) << "the byte shift does not select the chip";
}

TEST_F(SpiTest, WriteByteSendsInstructionAddressValueThenPauses) {
  OpenChip();
  SpiWriteEnable();
  SpiWriteByte(0x5A, 0x1A5);
  // Taken directly after the return, so the distance from the end of the WRITE frame measures the
  // pause made inside SpiWriteByte.
  const uint64_t end = now();

  const std::vector<sim::SpiFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].mosi, Bytes{kWren});
  EXPECT_EQ(frames[1].mosi, (Bytes{kWriteA8, 0xA5, 0x5A}));
  EXPECT_EQ(frames[1].bits, 24);
  EXPECT_GE(end - frames[1].endNs, 10 * kNsPerMs);
  EXPECT_EQ(memory()[0x1A5], 0x5A);
}

TEST_F(SpiTest, WriteBlockSendsEachByteWithItsOwnEnableAndFullAddress) {
  OpenChip();
  const Bytes data = {0x11, 0x22, 0x33, 0x44};
  // Four bytes from 0xFE cross 0x100, so the last two WRITE frames must switch to the instruction
  // that carries address bit 8.
  SpiWriteBlock(data.data(), 0xFE, 4);
  const uint64_t end = now();

  const std::vector<sim::SpiFrame> frames = Frames();
  const std::vector<Bytes> expected = {
      {kWren}, {kWrite, 0xFE, 0x11},   {kWren}, {kWrite, 0xFF, 0x22},
      {kWren}, {kWriteA8, 0x00, 0x33}, {kWren}, {kWriteA8, 0x01, 0x44},
  };
  ASSERT_EQ(frames.size(), expected.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].mosi, expected[i]) << "frame " << i;
    if (i % 2 == 1) {
      // Odd frames are the WRITEs. Each must be followed by its pause before the next WREN; the
      // last has no frame after it, so the time of return takes its place.
      const uint64_t next = i + 1 < frames.size() ? frames[i + 1].startNs : end;
      EXPECT_GE(next - frames[i].endNs, 10 * kNsPerMs) << "pause after WRITE " << i / 2;
    }
  }
  EXPECT_EQ(Bytes(memory().begin() + 0xFE, memory().begin() + 0x102), data);
}

TEST_F(SpiTest, StatusInstructions) {
  OpenChip("25040,bp=3");
  EXPECT_EQ(SpiReadStatus(), 0x0C) << "BP1:BP0 set at power-up";
  SpiWriteEnable();
  // The latch is bit 1 of the status register, so 0x0C becomes 0x0E.
  EXPECT_EQ(SpiReadStatus(), 0x0E) << "write-enable latch";
  SpiWriteDisable();
  EXPECT_EQ(SpiReadStatus(), 0x0C);

  trace().Clear();
  SpiWriteStatus(0);
  const uint64_t end = now();
  // Decoded before the status is read again, because that read would add a frame of its own.
  std::vector<sim::SpiFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].mosi, Bytes{kWren});
  EXPECT_EQ(frames[1].mosi, (Bytes{kWrsr, 0x00}));
  EXPECT_GE(end - frames[1].endNs, 10 * kNsPerMs);
  EXPECT_EQ(SpiReadStatus(), 0x00) << "protection cleared, cycle over, latch reset";
}

TEST_F(SpiTest, WriteDisableFrameIsFollowedByItsPause) {
  OpenChip();
  SpiWriteDisable();
  const uint64_t end = now();
  const std::vector<sim::SpiFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].mosi, Bytes{kWrdi});
  EXPECT_GE(end - frames[0].endNs, 10 * kNsPerMs);
}

TEST_F(SpiTest, VerifiedWriteRoundTripsRandomBytes) {
  for (int32_t address : {0x000, 0x100}) {
    SCOPED_TRACE(address);
    // Opens the chip anew for each address, so the second block starts from the known memory and
    // an empty trace.
    OpenChip();
    const Bytes before = memory();
    const Bytes data = RandomBytes(256, 25040u + static_cast<unsigned>(address));
    const uint64_t start = now();
    EXPECT_TRUE(SpiWriteVerify(data.data(), address, 256));
    EXPECT_GE(now() - start, 256 * 10 * kNsPerMs);

    Bytes expected = before;
    std::copy(data.begin(), data.end(), expected.begin() + address);
    EXPECT_EQ(memory(), expected) << "exactly the block changed";
    EXPECT_TRUE(chip().UndefinedBytes().empty());

    const std::vector<sim::SpiFrame> frames = Frames();
    // Each of the 256 bytes takes a WREN and a WRITE, which makes 512 frames, and a single READ
    // fetches the whole block for the comparison.
    ASSERT_EQ(frames.size(), 2u * 256 + 1);
    const sim::SpiFrame& readBack = frames.back();
    EXPECT_EQ(Head(readBack, 2), (Bytes{address == 0 ? kRead : kReadA8, 0x00}));
    // The first two bytes on the output line were clocked while the instruction and address went
    // in, so the data starts at index 2.
    EXPECT_EQ(Bytes(readBack.miso.begin() + 2, readBack.miso.end()), data);
    ResetPorts();
  }
}

TEST_F(SpiTest, ProtectedWritesChangeNothingAndFailVerification) {
  struct Case {
    const char* name;
    const char* sim;
    bool releaseWp;
    uint8_t statusWritten;  // written first unless 0xFF
    int32_t address;
    // The range is where the 256-byte block and the unprotected part overlap. With bp=1 the top
    // quarter, 0x180 to 0x1FF, is protected, so a block at 0x100 changes up to 0x180. Status 0x08
    // protects the upper half, so a block at 0x080 changes up to 0x100.
    uint32_t firstChanged, lastChanged;  // bytes that may change, [first, last)
  } cases[] = {
      {"all protected at power-up", "25040,bp=3", true, 0xFF, 0x000, 0, 0},
      {"upper quarter protected", "25040,bp=1", true, 0xFF, 0x100, 0x100, 0x180},
      {"protection set by WRSR", "25040", true, 0x08, 0x080, 0x080, 0x100},
      {"WP held low", "25040", false, 0xFF, 0x000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenChip(c.sim);
    if (c.statusWritten != 0xFF) SpiWriteStatus(c.statusWritten);
    // Comes after the status write, which needs the pin released.
    if (!c.releaseWp) SetAuxLine(false);
    const Bytes before = memory();
    Bytes data(256);
    // The complement differs from the old value in every bit, so a byte that was not written
    // cannot pass the verification by chance.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(~before[c.address + i]);

    EXPECT_FALSE(SpiWriteVerify(data.data(), c.address, 256));
    for (uint32_t a = 0; a < before.size(); ++a) {
      const bool mayChange = a >= c.firstChanged && a < c.lastChanged;
      const uint8_t expected = mayChange ? data[a - c.address] : before[a];
      ASSERT_EQ(memory()[a], expected) << "address " << a;
    }
    ResetPorts();
  }
}

TEST_F(SpiTest, VerifyReportsAFirstByteThatReadsBackWrong) {
  OpenChip("25040,fault=bad-bit,bad-addr=0,bad-bit=3");
  const Bytes data = RandomBytes(16, 7);
  EXPECT_FALSE(SpiWriteVerify(data.data(), 0, 16));
  // The fault affects reading: the memory holds the right data while bit 3 of address 0 comes back
  // wrong. Address 0 is used so that a comparison that skips its first byte would be noticed.
  EXPECT_EQ(Bytes(memory().begin(), memory().begin() + 16), data) << "the write itself went in";
}

TEST_F(SpiTest, VerifyFindsWritesLostToAChipSlowerThanThePause) {
  // A 20 ms cycle outlasts the fixed 10 ms pause: the next byte's WREN and
  // WRITE reach a busy chip and are ignored.
  OpenChip("25040,twc-ms=20");
  const Bytes before = memory();
  Bytes data(8);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(~before[i]);
  EXPECT_FALSE(SpiWriteVerify(data.data(), 0, 8));
  for (size_t i = 0; i < data.size(); ++i) {
    // Byte 0 starts a 20 ms cycle, byte 1 arrives about 10 ms into it and is lost, and byte 2
    // arrives after it has ended. Even addresses are therefore written and odd ones keep their old
    // value.
    EXPECT_EQ(memory()[i], i % 2 == 0 ? data[i] : before[i]) << "address " << i;
  }
  // Four bytes were lost, yet the rule is listed once.
  EXPECT_EQ(TakeViolations(), std::vector<sim::TimingRule>{sim::TimingRule::BusyInstruction});
}

TEST_F(SpiTest, PowerLossDuringTheWriteCycleLeavesTheByteUndefined) {
  OpenChip("25040,twc-ms=300");
  SpiWriteEnable();
  // Returns after its own 10 ms pause, with about 290 ms of the write cycle still to run.
  SpiWriteByte(0x12, 0x42);
  PowerOff();  // 200 ms later the supply goes, 90 ms before the cycle ends
  EXPECT_EQ(chip().UndefinedBytes(), std::vector<uint32_t>{0x42});
  EXPECT_EQ(memory()[0x42], sim::kUndefinedByteMarker);
}

TEST_F(SpiTest, CountsOfZeroOrLessWriteNothing) {
  OpenChip();
  const Bytes before = memory();
  const uint8_t data[1] = {0};
  for (int32_t count : {0, -1}) {
    SCOPED_TRACE(count);
    trace().Clear();
    SpiWriteBlock(data, 0, count);
    EXPECT_TRUE(trace().events.empty());

    // With nothing to compare the result is true, although a READ is still started.
    EXPECT_TRUE(SpiWriteVerify(data, 0x10, count));
    const std::vector<sim::SpiFrame> frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].mosi, (Bytes{kRead, 0x10})) << "one READ frame without data bytes";
    EXPECT_EQ(frames[0].bits, 16);
  }
  EXPECT_EQ(memory(), before);
}

TEST_F(SpiTest, VerifyRefusesMoreThanItsReadBackBufferBeforeAnyLineChanges) {
  OpenChip();
  const Bytes before = memory();
  // Longer than the 513 bytes asked for, so the source is large enough and the refusal is about
  // the read-back buffer's 512.
  const Bytes data(600, 0);
  try {
    SpiWriteVerify(data.data(), 0, 513);
    FAIL() << "no RangeError";
  } catch (const RangeError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("Range check error"), std::string::npos) << message;
    EXPECT_NE(message.find("513"), std::string::npos) << message;
    EXPECT_NE(message.find("512"), std::string::npos) << message;
  }
  // An empty trace shows that the count is checked before the first byte is written, not just
  // before the read-back.
  EXPECT_TRUE(trace().events.empty());
  EXPECT_EQ(memory(), before);
}

}  // namespace
}  // namespace lpt::test
