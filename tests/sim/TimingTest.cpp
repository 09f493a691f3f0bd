// The timing checks of the chip models: each datasheet rule fires when the
// pins are driven one nanosecond too fast and stays quiet at its limit, the
// write-cycle rules follow the chip's real and maximum cycle times, and the
// log, its summary and the trace marks say what happened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "sim/SimConfig.h"
#include "sim/Socket.h"
#include "sim/TimingCheckedChip.h"
#include "sim/Vcd.h"
#include "sim/VcdReader.h"
#include "sim/WriteCycle.h"

namespace lpt::sim {
namespace {

// Far above every minimum and below no maximum of either family.
constexpr uint64_t kGap = 1000;
constexpr uint64_t kSettledNs = 2 * kNsPerMs;

// Register writes with the port's inversions spelled out here (control bits
// 0, 1, 3 and status bit 7 inverted), and waits exactly as given.
class Lines {
 public:
  Lines(Socket& socket, ChipFamily family)
      : socket_(socket), selectHigh_(family == ChipFamily::Microwire93) {}

  void Sck(bool high) { Control(0x02, !high); }
  void Si(bool high) { Control(0x04, high); }
  void Aux(bool high) { Control(0x01, !high); }
  void Select(bool on) { Control(0x08, on != selectHigh_); }
  bool Sample() { return (socket_.ReadRegister(1) & 0x80) == 0; }
  void Wait(uint64_t ns) { socket_.clock().AdvanceNs(ns); }
  uint64_t Now() const { return socket_.clock().NowNs(); }

  // Inputs low and deselected, AUX high (25xx WP released, 93xx x16), then
  // the supply; settledNs later the first instruction may come.
  void PowerUp(uint64_t settledNs = kSettledNs) {
    Select(false);
    Aux(true);
    socket_.WriteRegister(0, 0xFF);
    Wait(settledNs);
  }
  void Pulse() {
    Sck(true);
    Wait(kGap);
    Sck(false);
    Wait(kGap);
  }
  // Mode 0 / Microwire alike: data while the clock is low, taken at the rise.
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      Si((value >> i) & 1);
      Wait(kGap);
      Pulse();
    }
  }
  // A 25xx frame: bytes out, then bytes in, each bit sampled before its rise.
  std::vector<uint8_t> Spi(const std::vector<uint8_t>& out, int in = 0) {
    Select(true);
    Wait(kGap);
    for (uint8_t byte : out) Bits(byte, 8);
    std::vector<uint8_t> read;
    for (int n = 0; n < in; ++n) {
      uint8_t byte = 0;
      for (int i = 0; i < 8; ++i) {
        byte = static_cast<uint8_t>(byte << 1 | (Sample() ? 1 : 0));
        Pulse();
      }
      read.push_back(byte);
    }
    Select(false);
    Wait(kGap);
    return read;
  }
  // A 93xx instruction (x16, 8 address bits): start bit, opcode, address,
  // then data bits; the chip stays selected.
  void Microwire(uint32_t opcode, uint32_t address) {
    Select(true);
    Wait(kGap);
    Bits(1, 1);
    Bits(opcode, 2);
    Bits(address, 8);
  }
  void Deselect() {
    Select(false);
    Wait(kGap);
  }

 private:
  void Control(uint8_t mask, bool set) {
    control_ = set ? (control_ | mask) : (control_ & ~mask);
    socket_.WriteRegister(2, control_);
  }
  Socket& socket_;
  bool selectHigh_;
  uint8_t control_ = 0x0B;  // all four lines low
};

// 25040 instructions and 93C66 (x16) opcodes, from the datasheets.
constexpr uint8_t kWren = 0x06, kRdsr = 0x05, kWrite = 0x02;
constexpr uint32_t kMwRead = 0b10, kMwWrite = 0b01, kMwExtended = 0b00, kMwEwen = 0b11 << 6;

// The 25xx WRITE of one byte (WREN first); its cycle starts as CS rises.
void SpiWriteByte(Lines& lines) {
  lines.Spi({kWren});
  lines.Spi({kWrite, 0x10, 0xAB});
}
// The 93xx EWEN and WRITE of one word; the cycle starts as CS falls.
void MicrowireWriteWord(Lines& lines) {
  lines.Microwire(kMwExtended, kMwEwen);
  lines.Deselect();
  lines.Microwire(kMwWrite, 0x10);
  lines.Bits(0xABCD, 16);
  lines.Deselect();
}

class TimingTest : public ::testing::Test {
 protected:
  // A fresh unpowered socket holding the chip as the simulated port builds
  // it: the model in its checker.
  Lines& Make(const std::string& options) {
    lines_.reset();
    socket_ = std::make_unique<Socket>(clock_);
    socket_->Insert(MakeChip(ParseSimConfig(options)));
    log_ = TimingLogOf(socket_->chip());
    family_ = FindChip(socket_->chip()->Name())->family;
    lines_ = std::make_unique<Lines>(*socket_, family_);
    return *lines_;
  }
  TimingLog& log() { return *log_; }

  Clock clock_{Clock::Mode::Virtual};
  std::unique_ptr<Socket> socket_;
  std::unique_ptr<Lines> lines_;
  TimingLog* log_ = nullptr;
  ChipFamily family_{};
};

struct LineCase {
  const char* name;
  TimingRule rule;
  // The datasheet figures for 4.5 to 5.5 V; 0 where the family has no such rule.
  uint64_t spi25Ns, microwire93Ns;
  // Drives the pins so that the rule's figure is exactly figureNs.
  std::function<void(Lines&, uint64_t figureNs)> drive;
};

const LineCase kLineCases[] = {
    {"clock high", TimingRule::ClockHigh, 200, 500,
     [](Lines& l, uint64_t f) {
       l.Select(true);
       l.Wait(kGap);
       l.Sck(true);
       l.Wait(f);
       l.Sck(false);
       l.Wait(kGap);
       l.Deselect();
     }},
    {"clock low", TimingRule::ClockLow, 200, 500,
     [](Lines& l, uint64_t f) {
       l.Select(true);
       l.Wait(kGap);
       l.Sck(true);
       l.Wait(kGap);
       l.Sck(false);
       l.Wait(f);
       l.Pulse();
       l.Deselect();
     }},
    {"select set-up", TimingRule::SelectSetup, 250, 100,
     [](Lines& l, uint64_t f) {
       l.Select(true);
       l.Wait(f);
       l.Pulse();
       l.Deselect();
     }},
    {"select hold", TimingRule::SelectHold, 250, 100,
     [](Lines& l, uint64_t f) {
       l.Select(true);
       l.Wait(kGap);
       l.Sck(true);
       l.Wait(kGap);
       l.Sck(false);
       l.Wait(f);
       l.Deselect();
     }},
    {"select inactive", TimingRule::SelectInactive, 500, 250,
     [](Lines& l, uint64_t f) {
       l.Select(true);
       l.Wait(kGap);
       l.Select(false);
       l.Wait(f);
       l.Select(true);
       l.Wait(kGap);
       l.Deselect();
     }},
    {"data-in set-up", TimingRule::DataSetup, 50, 100,
     [](Lines& l, uint64_t f) {
       l.Select(true);
       l.Wait(kGap);
       l.Si(true);
       l.Wait(f);
       l.Pulse();
       l.Deselect();
     }},
    {"data-in hold", TimingRule::DataHold, 100, 100,
     [](Lines& l, uint64_t f) {
       l.Select(true);
       l.Wait(kGap);
       l.Sck(true);
       l.Wait(f);
       l.Si(true);
       l.Wait(kGap);
       l.Sck(false);
       l.Wait(kGap);
       l.Deselect();
     }},
    {"supply on to first instruction", TimingRule::PowerUp, 1 * kNsPerMs, 1 * kNsPerMs,
     [](Lines& l, uint64_t f) {
       l.PowerUp(f - kGap);
       l.Select(true);
       l.Wait(kGap);
       l.Pulse();
       l.Deselect();
     }},
    // SO moves after SCK falls: the first status bit of RDSR.
    {"25xx data-out sampled", TimingRule::OutputValid, 250, 0,
     [](Lines& l, uint64_t f) {
       l.Select(true);
       l.Wait(kGap);
       l.Bits(kRdsr >> 1, 7);
       l.Si(true);
       l.Wait(kGap);
       l.Sck(true);
       l.Wait(kGap);
       l.Sck(false);
       l.Wait(f);
       l.Sample();
       l.Wait(kGap);
       l.Deselect();
     }},
    // DO moves after SK rises: the first data bit of READ.
    {"93xx data-out sampled", TimingRule::OutputValid, 0, 500,
     [](Lines& l, uint64_t f) {
       l.Microwire(kMwRead, 0);
       l.Sck(true);
       l.Wait(f);
       l.Sample();
       l.Wait(kGap);
       l.Sck(false);
       l.Wait(kGap);
       l.Deselect();
     }},
    {"93xx ready/busy sampled", TimingRule::StatusValid, 0, 500,
     [](Lines& l, uint64_t f) {
       MicrowireWriteWord(l);
       l.Select(true);
       l.Wait(f);
       l.Sample();
       l.Deselect();
     }},
};

TEST_F(TimingTest, EachLineRuleFiresOneNanosecondBelowItsLimitAndNotAtIt) {
  for (const char* part : {"25040", "93c66"}) {
    for (const LineCase& c : kLineCases) {
      const bool spi = FindChip(part)->family == ChipFamily::Spi25;
      const uint64_t limit = spi ? c.spi25Ns : c.microwire93Ns;
      if (limit == 0) continue;
      SCOPED_TRACE(std::string(part) + ": " + c.name);
      for (uint64_t figure : {limit, limit - 1}) {
        Make(part);
        if (c.rule != TimingRule::PowerUp) lines_->PowerUp();
        const uint64_t start = clock_.NowNs();
        c.drive(*lines_, figure);
        if (figure == limit) {
          EXPECT_TRUE(log().empty()) << log().Summary();
          continue;
        }
        ASSERT_EQ(log().count(), 1u) << log().Summary();
        const TimingViolation& v = log().kept()[0];
        EXPECT_EQ(v.rule, c.rule) << log().Summary();
        EXPECT_EQ(v.family, family_);
        EXPECT_EQ(v.measuredNs, figure);
        EXPECT_EQ(v.limitNs, limit);
        EXPECT_GT(v.ns, start);
      }
    }
  }
}

TEST_F(TimingTest, EdgesInTheSameWriteAsSelectHaveNoSetUpOrHold) {
  Lines& lines = Make("25040");
  lines.PowerUp();
  // One register write lowers CS and raises SCK; a later one raises CS and
  // lowers SCK (AUX high and SI low throughout).
  socket_->WriteRegister(2, 0x08);
  lines.Wait(kGap);
  socket_->WriteRegister(2, 0x02);
  std::vector<TimingRule> rules = log().Rules();
  EXPECT_EQ(rules, (std::vector<TimingRule>{TimingRule::SelectSetup, TimingRule::SelectHold}))
      << log().Summary();
  EXPECT_EQ(log().kept()[0].measuredNs, 0u);
}

struct CycleCase {
  const char* name;
  const char* options;
  std::function<void(Lines&)> drive;
  std::optional<TimingRule> rule;  // none: every rule kept
};

// Polls RDSR until the busy bit reads 0.
void SpiPollReady(Lines& l) {
  while (l.Spi({kRdsr}, 1)[0] & 0x01) l.Wait(100 * kGap);
}
// Selects the chip after the cycle started and samples DO until ready.
void MicrowirePollReady(Lines& l) {
  l.Select(true);
  l.Wait(kGap);
  while (!l.Sample()) l.Wait(100 * kGap);
  l.Deselect();
}

const CycleCase kCycleCases[] = {
    {"25xx WREN right after a WRITE", "25040",
     [](Lines& l) {
       SpiWriteByte(l);
       l.Spi({kWren});
     },
     TimingRule::BusyInstruction},
    {"25xx RDSR while busy", "25040",
     [](Lines& l) {
       SpiWriteByte(l);
       l.Spi({kRdsr}, 1);
     },
     std::nullopt},
    {"25xx fixed wait of the maximum on a faster chip", "25040,twc-actual-us=1000",
     [](Lines& l) {
       SpiWriteByte(l);
       l.Wait(6 * kNsPerMs);
       l.Spi({kWren});
     },
     std::nullopt},
    {"25xx fixed wait shorter than the maximum", "25040,twc-actual-us=1000",
     [](Lines& l) {
       SpiWriteByte(l);
       l.Wait(2 * kNsPerMs);
       l.Spi({kWren});
     },
     TimingRule::EarlyInstruction},
    {"25xx poll until ready on a faster chip", "25040,twc-actual-us=1000",
     [](Lines& l) {
       SpiWriteByte(l);
       SpiPollReady(l);
       l.Spi({kWren});
     },
     std::nullopt},
    {"93xx start bit right after a WRITE", "93c66",
     [](Lines& l) {
       MicrowireWriteWord(l);
       l.Microwire(kMwRead, 0);
       l.Deselect();
     },
     TimingRule::BusyInstruction},
    {"93xx fixed wait shorter than the maximum", "93c66,twc-actual-us=1000",
     [](Lines& l) {
       MicrowireWriteWord(l);
       l.Wait(2 * kNsPerMs);
       l.Microwire(kMwRead, 0);
       l.Deselect();
     },
     TimingRule::EarlyInstruction},
    {"93xx poll until ready on a faster chip", "93c66,twc-actual-us=1000",
     [](Lines& l) {
       MicrowireWriteWord(l);
       MicrowirePollReady(l);
       l.Microwire(kMwRead, 0);
       l.Deselect();
     },
     std::nullopt},
};

TEST_F(TimingTest, InstructionsDuringOrSoonAfterACycleFollowTheChipsCycleTimes) {
  for (const CycleCase& c : kCycleCases) {
    SCOPED_TRACE(c.name);
    Lines& lines = Make(c.options);
    lines.PowerUp();
    c.drive(lines);
    if (!c.rule) {
      EXPECT_TRUE(log().empty()) << log().Summary();
      continue;
    }
    ASSERT_EQ(log().count(), 1u) << log().Summary();
    const TimingViolation& v = log().kept()[0];
    EXPECT_EQ(v.rule, *c.rule);
    EXPECT_EQ(v.limitNs, 6 * kNsPerMs);  // the catalogue's tWC maximum
    EXPECT_LT(v.measuredNs, v.limitNs);
  }
}

TEST_F(TimingTest, ShorterActualCycleEndsTheBusyStateSooner) {
  for (const char* part : {"25040,twc-actual-us=1500", "93c66,twc-actual-us=1500"}) {
    SCOPED_TRACE(part);
    Lines& lines = Make(part);
    lines.PowerUp();
    const bool spi = family_ == ChipFamily::Spi25;
    spi ? SpiWriteByte(lines) : MicrowireWriteWord(lines);
    const uint64_t start = clock_.NowNs() - kGap;  // the cycle began one gap ago
    spi ? SpiPollReady(lines) : MicrowirePollReady(lines);
    const uint64_t took = clock_.NowNs() - start;
    EXPECT_GE(took, 1500 * kNsPerUs);
    EXPECT_LT(took, 1700 * kNsPerUs);  // the poll's own step is 0.1 ms
    EXPECT_TRUE(log().empty()) << log().Summary();
  }
}

TEST(TimingLogTest, SummaryCountsEveryViolationAndNamesTheFirstAndTheWorst) {
  TimingLog log;
  EXPECT_EQ(log.Summary(), "");
  log.Record({1'234'567, ChipFamily::Spi25, TimingRule::ClockHigh, 150, 200});
  log.Record({2'000'000, ChipFamily::Spi25, TimingRule::SelectHold, 100, 250});
  log.Record({3'000'001, ChipFamily::Spi25, TimingRule::ClockHigh, 120, 200});
  EXPECT_EQ(log.Summary(),
            "sim: 3 timing violations; first at 1.234567 ms: 25xx clock high 150 ns < 200 ns\n"
            "sim:   25xx clock high: 2 times, worst 120 ns < 200 ns\n"
            "sim:   25xx select hold: 1 time, worst 100 ns < 250 ns\n");
  EXPECT_EQ(log.count(TimingRule::ClockHigh), 2u);

  log.Clear();
  log.Record({6'000'000, ChipFamily::Microwire93, TimingRule::BusyInstruction, 21'000, 6'000'000});
  EXPECT_EQ(log.Summary(),
            "sim: 1 timing violation; first at 6.000000 ms: 93xx instruction to a busy chip "
            "21.000 us into its cycle (maximum 6.000 ms)\n"
            "sim:   93xx instruction to a busy chip: 1 time, worst 21.000 us into its cycle "
            "(maximum 6.000 ms)\n");
}

TEST(TimingLogTest, KeepsTheFirstViolationsAndCountsThemAll) {
  TimingLog log;
  const uint64_t total = TimingLog::kKept + 5;
  for (uint64_t i = 0; i < total; ++i) {
    log.Record({i, ChipFamily::Spi25, TimingRule::ClockLow, 100 + i % 7, 200});
  }
  EXPECT_EQ(log.count(), total);
  EXPECT_EQ(log.kept().size(), TimingLog::kKept);
  EXPECT_EQ(log.kept().back().ns, TimingLog::kKept - 1);
  EXPECT_NE(log.Summary().find("worst 100 ns < 200 ns"), std::string::npos);
}

TEST_F(TimingTest, TraceMarksEachViolationWithItsRule) {
  Lines& lines = Make("25040");
  lines.PowerUp();
  lines.Select(true);
  lines.Wait(100);  // select set-up 100 ns < 250 ns
  lines.Pulse();
  lines.Wait(kGap);
  lines.Sck(true);
  lines.Wait(150);  // clock high 150 ns < 200 ns
  lines.Sck(false);
  lines.Wait(kGap);
  lines.Deselect();
  ASSERT_EQ(log().count(), 2u) << log().Summary();

  std::stringstream vcd;
  WriteVcd(socket_->trace(), vcd, log().kept());
  const std::string text = vcd.str();
  EXPECT_NE(text.find("$comment 25xx select set-up 100 ns < 250 ns $end"), std::string::npos);
  EXPECT_NE(text.find("$comment 25xx clock high 150 ns < 200 ns $end"), std::string::npos);
  const VcdData data = ParseVcd(vcd);
  const auto& marks = data.changes.at("violation");
  // Low at the start, high from each violation to the next access.
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(marks[0], std::make_pair(uint64_t{0}, false));
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(marks[1 + 2 * i], std::make_pair(log().kept()[i].ns, true));
    EXPECT_FALSE(marks[2 + 2 * i].second);
    EXPECT_GT(marks[2 + 2 * i].first, log().kept()[i].ns);
  }

  std::stringstream clean;
  WriteVcd(socket_->trace(), clean);
  EXPECT_EQ(ParseVcd(clean).changes.count("violation"), 0u) << "no wire without violations";
}

// The trace written to its file as the run goes is the file written from
// the whole trace at the end, byte for byte: with violations found before a
// read and after a write in the same instant, several accesses in one
// instant, a violation at the last access, and without any violation.
TEST_F(TimingTest, StreamedTraceIsTheFileWrittenAtTheEnd) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "lpt-timing-streamed-trace.vcd").string();
  for (const bool broken : {true, false}) {
    SCOPED_TRACE(broken ? "with violations" : "without");
    Lines& lines = Make("25040");
    VcdFileStream stream(path, &log().kept());
    socket_->StreamTrace(&stream);
    lines.PowerUp();
    lines.Spi({kRdsr}, 1);
    SpiWriteByte(lines);
    if (broken) {
      lines.Select(true);
      lines.Sample();  // status valid 0 ns after select
      lines.Sck(true);
      lines.Sck(false);  // clock high 0 ns, in the same instant
      lines.Wait(kGap);
      lines.Deselect();
      lines.Spi({kWren});  // to the busy chip
      lines.Select(true);
      lines.Select(false);  // select inactive 0 ns at the last access
    }
    socket_->StreamTrace(nullptr);
    stream.Finish();
    EXPECT_EQ(log().empty(), !broken) << log().Summary();

    std::stringstream whole;
    WriteVcd(socket_->trace(), whole, log().kept());
    std::ifstream file(path, std::ios::binary);
    const std::string streamed{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(streamed, whole.str());
    EXPECT_EQ(streamed.find("violation") != std::string::npos, broken);
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace lpt::sim
