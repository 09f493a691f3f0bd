// Chip sessions on every built-in adapter, the simulated socket wired
// through the same profile: the same bus conversation reaches the chip
// whatever cable carries it, every datasheet timing holds, and every line is
// left at its exit level at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionFixture.h"
#include "chips/Adapter.h"
#include "hardware/LineMap.h"
#include "hardware/hard.h"
#include "session/ChipAccess.h"
#include "session/Detect.h"
#include "session/SelfTest.h"
#include "session/WriteAndVerify.h"
#include "sim/Decoder.h"
#include "sim/FaultChips.h"

namespace lpt::test {
namespace {

class NoStages : public StageProgress {
 public:
  void Begin(const std::string&, uint64_t) override {}
  void Advance(uint64_t) override {}
};

constexpr uint8_t kReadStatus = 0x05;  // RDSR

struct Family {
  const char* chip;
  std::optional<int> org;
  TimingProfile timing;
};

std::string Label(const Adapter& adapter, const Family& family) {
  return adapter.name + " " + family.chip +
         (family.timing == TimingProfile::Fast ? " fast" : " reference");
}

// What the chip was told and what it answered, frame by frame: the pins'
// conversation, without the register writes' timing. The busy polls are
// left out: an adapter whose lines take more writes polls fewer times.
struct Conversation {
  std::vector<std::vector<uint8_t>> mosi, miso;
  std::vector<std::vector<bool>> in, out;
  std::vector<std::vector<sim::I2cByte>> i2c;
  bool operator==(const Conversation&) const = default;
};

void PrintTo(const Conversation& talk, std::ostream* out) {
  auto bytes = [out](const std::vector<std::vector<uint8_t>>& frames) {
    for (const std::vector<uint8_t>& frame : frames) {
      *out << "[";
      for (uint8_t byte : frame) *out << ' ' << std::hex << int{byte};
      *out << std::dec << " ]";
    }
  };
  for (const std::vector<sim::I2cByte>& frame : talk.i2c) {
    *out << "<";
    for (const sim::I2cByte& byte : frame)
      *out << ' ' << std::hex << int{byte.value} << (byte.ack ? "" : "/");
    *out << std::dec << " >";
  }
  auto bits = [out](const std::vector<std::vector<bool>>& frames) {
    for (const std::vector<bool>& frame : frames) {
      *out << "[";
      for (bool bit : frame) *out << (bit ? '1' : '0');
      *out << "]";
    }
  };
  *out << "in ";
  bytes(talk.mosi);
  bits(talk.in);
  *out << "\nout ";
  bytes(talk.miso);
  bits(talk.out);
}

Conversation Decoded(const sim::Trace& trace, ChipFamily family) {
  Conversation talk;
  if (family == ChipFamily::I2c24) {
    for (const sim::I2cFrame& frame : sim::DecodeI2c(trace)) {
      // The ACK polls: as many as the write cycle takes at the adapter's pace.
      const std::string name = sim::DescribeI2c(frame, 1, 0).name;
      if (name == "poll" || name == "nack") continue;
      talk.i2c.push_back(frame.bytes);
    }
  } else if (family == ChipFamily::Spi25) {
    for (const sim::SpiFrame& frame : sim::DecodeSpi(trace)) {
      if (!frame.mosi.empty() && frame.mosi.front() == kReadStatus) continue;
      talk.mosi.push_back(frame.mosi);
      talk.miso.push_back(frame.miso);
    }
  } else {
    for (const sim::MicrowireFrame& frame : sim::DecodeMicrowire(trace)) {
      if (!frame.started) continue;
      talk.in.push_back(frame.in);
      talk.out.push_back(frame.out);
    }
  }
  return talk;
}

class AdapterSessionTest : public SessionTest {
 protected:
  // A write with verify and a read of the whole chip on adapter; the
  // decoded conversation of the whole session.
  Conversation RoundTrip(const Adapter& adapter, const Family& family) {
    SessionOptions options = Simulated(std::string(family.chip) + ",access-ns=1000");
    options.adapter = adapter.name;
    options.access.timing = family.timing;
    const ChipPlan plan = PlanChip({family.chip, family.org});
    const std::vector<uint8_t> image = Random(plan.length, 7);
    Conversation talk;
    {
      ChipSession session(options, plan, "", ui);
      sim().socket().trace().enabled = true;
      NoStages stages;
      const WriteResult written =
          WriteAndVerify(session, plan, ImageRequest(image), stages, cancel);
      EXPECT_EQ(written.mismatch.count(), 0u);
      EXPECT_EQ(ReadChip(session, plan, stages, cancel), image);
      session.Close();
      talk = Decoded(sim().socket().trace(), plan.chip.family);
    }
    EXPECT_EQ(memory(), image);
    EXPECT_TRUE(ui.late.empty());
    return talk;
  }

  CancelFlag cancel;
};

TEST_F(AdapterSessionTest, EveryAdapterCarriesTheSameConversationWithinTheTimingRules) {
  const Family families[] = {{"25040", {}, TimingProfile::Fast},
                             {"93C66", 16, TimingProfile::Fast},
                             // The reference path's 93xx writes start on a busy chip
                             // (its known finding), so only its SPI here.
                             {"25010", {}, TimingProfile::Reference},
                             // The 24-series on every adapter with two-wire lines.
                             {"24C02", {}, TimingProfile::Fast},
                             {"24C64", {}, TimingProfile::Fast},
                             {"24C01", {}, TimingProfile::Reference}};
  for (const Family& family : families) {
    const Conversation onSocket = RoundTrip(DefaultAdapter(), family);
    Close();
    ASSERT_FALSE(onSocket.mosi.empty() && onSocket.in.empty() && onSocket.i2c.empty());
    const bool twoWire = FindChip(family.chip)->family == ChipFamily::I2c24;
    for (const Adapter& adapter : BuiltInAdapters()) {
      if (twoWire ? !adapter.hasTwoWireLines() : !adapter.hasSerialLines()) continue;
      if (adapter.gang()) continue;  // a board of sockets: GangSessionTest
      SCOPED_TRACE(Label(adapter, family));
      EXPECT_EQ(RoundTrip(adapter, family), onSocket);
      Close();  // checks the chip's timing log
    }
  }
}

// The registers after the session, also one that fails its check before
// the command: every line and enable at its exit level (a cable's buffer
// released), the supply off; and the line layer back on the socket's wiring
// for whatever drives it next.
TEST_F(AdapterSessionTest, TheLinesEndAtTheirExitLevelsAndTheSocketWiringReturns) {
  for (const Adapter& adapter : BuiltInAdapters()) {
    if (adapter.gang()) continue;  // a board of sockets: GangSessionTest
    std::vector<const char*> parts;
    if (adapter.hasSerialLines()) parts.push_back("25040");
    if (adapter.hasTwoWireLines()) parts.push_back("24C02");
    for (const char* part : parts) {
      for (TimingProfile timing : {TimingProfile::Fast, TimingProfile::Reference}) {
        for (const char* socket : {part, "empty"}) {
          SCOPED_TRACE(adapter.name + (timing == TimingProfile::Fast ? " fast " : " reference ") +
                       part + " " + socket);
          // An empty socket sits in the position of the part it is checked for.
          SessionOptions options = Simulated(socket);
          options.adapter = adapter.name;
          options.access.timing = timing;
          const LineMap map = LineMapOf(adapter);
          try {
            ChipSession session(options, PlanChip({part, {}}), "", ui);
            session.Close();
          } catch (const ChipNotAnswering&) {
            EXPECT_EQ(std::string(socket), "empty");
          }
          EXPECT_EQ(sim().socket().ReadRegister(sim::kControlOffset), map.exitControl);
          const uint8_t data = sim().socket().ReadRegister(sim::kDataOffset);
          EXPECT_EQ(data & ~map.supplyMask, map.exitData);
          EXPECT_EQ(data & map.supplyMask, 0);
          EXPECT_EQ(ActiveLineMap().of(ProgrammerLine::Clock).mask,
                    SocketLineMap().of(ProgrammerLine::Clock).mask);
          Close();
        }
      }
    }
  }
}

// The default socket ends as the power-down leaves it: no write after it.
TEST_F(AdapterSessionTest, TheSocketSeesNoWriteAfterItsPowerDown) {
  SessionOptions options = Simulated("25040");
  {
    ChipSession session(options, PlanChip({"25040", {}}), "", ui);
    sim().socket().trace().enabled = true;
    session.Close();
  }
  const std::vector<sim::TraceEvent>& events = sim().socket().trace().events;
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(events.back().write);
  EXPECT_EQ(events.back().offset, sim::kDataOffset);  // the supply off, last
  EXPECT_EQ(events.back().value, 0x00);
}

// An external supply: the power sequences still bring the lines to rest and
// wait, and the check before a command still tells an empty socket (data-out
// reads its pull-up).
TEST_F(AdapterSessionTest, AnEmptySocketOnAnExternallySuppliedCableIsToldApart) {
  SessionOptions options = Simulated("empty");
  options.adapter = "dt006";
  EXPECT_THROW(ChipSession(options, PlanChip({"25040", {}}), "", ui), ChipNotAnswering);
  Close();
  options.adapter = "stk200";
  EXPECT_THROW(ChipSession(options, PlanChip({"93C66", 16}), "", ui), ChipNotAnswering);
}

// detect looks only for the families the adapter has lines for: on the I2C
// adapter a 24xx part is found, and an empty socket is told as the
// two-wire bus sees it.
TEST_F(AdapterSessionTest, DetectOnATwoWireAdapterLooksForThe24SeriesAlone) {
  struct Case {
    const char* socket;
    SocketState state;
    const char* finding;
  } cases[] = {
      {"24c16", SocketState::Chip, "part: 24C16"},
      {"empty", SocketState::NothingAnswers,
       "nothing answers: no control byte 0xA0..0xAE is acknowledged"},
      {"stuck-low", SocketState::HeldLow, "SDA stuck low"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.socket);
    SessionOptions options = Simulated(c.socket);
    options.adapter = "i2c";
    Detection detection;
    {
      ChipSession session(options, "", ui);
      if (std::string(c.socket) == "24c16") memory() = Random(2048, 3);
      detection = DetectChip({}, cancel);
      session.Close();
    }
    EXPECT_EQ(detection.state, c.state);
    std::string findings;
    for (const std::string& line : detection.findings) findings += line + "\n";
    EXPECT_NE(findings.find(c.finding), std::string::npos) << findings;
    Close();
  }
}

// The person moving the jumper when asked: the bridges land where the
// instruction says, on the loopback socket.
class JumperUi : public BridgeUi {
 public:
  explicit JumperUi(const Adapter& adapter) : adapter_(adapter) {}
  bool Bridge(const std::string& instruction) override {
    asked.push_back(instruction);
    for (ProgrammerLine line :
         {ProgrammerLine::Clock, ProgrammerLine::Select, ProgrammerLine::Aux}) {
      const std::optional<AdapterLine>& wired = adapter_.line(line);
      if (wired && instruction.find("pin " + std::to_string(ConnectorPin(wired->bit)) + " ") !=
                       std::string::npos) {
        auto* loop = dynamic_cast<sim::LoopbackChip*>(ActiveSimPort()->socket().chip());
        if (loop != nullptr) loop->Bridge(line);
      }
    }
    return true;
  }
  std::vector<std::string> asked;

 private:
  const Adapter& adapter_;
};

class SelfTestTest : public SessionTest {
 protected:
  SelfTestResult Run(const std::string& adapterName, const std::string& socket,
                     SelfTestRequest request = {}) {
    SessionOptions options = Simulated(socket);
    options.adapter = adapterName;
    const Adapter adapter = LoadAdapter(adapterName);
    JumperUi jumper(adapter);
    SelfTestResult result;
    {
      ChipSession session(options, "", ui, "loopback");
      result = RunSelfTest(session.adapter(), request, jumper);
      session.Close();
    }
    asked = jumper.asked;
    Close();
    return result;
  }
  static std::string Problems(const SelfTestResult& result) {
    std::string text;
    for (const std::string& line : result.problems) text += line + "\n";
    return text;
  }
  std::vector<std::string> asked;
};

TEST_F(SelfTestTest, AWiringAsItsProfileSaysPassesOnEveryAdapter) {
  for (const Adapter& adapter : BuiltInAdapters()) {
    if (adapter.gang()) continue;  // a board of sockets, with no loopback of its own
    SCOPED_TRACE(adapter.name);
    const SelfTestResult result = Run(adapter.name, "loopback", {true, true});
    EXPECT_TRUE(result.passed()) << Problems(result);
    EXPECT_TRUE(result.notes.empty());
    // clock and select bridged in turn, and aux where the adapter has it;
    // nothing on a two-wire adapter, which reads its lines back itself.
    const size_t bridges = !adapter.hasSerialLines()           ? 0u
                           : adapter.line(ProgrammerLine::Aux) ? 3u
                                                               : 2u;
    EXPECT_EQ(asked.size(), bridges);
  }
  Run("socket", "loopback", {true, true});
  EXPECT_EQ(asked.front(), "bridge pin 14 to pin 11, then press Enter");
}

TEST_F(SelfTestTest, EachWiringFaultOfTheSocketIsNamed) {
  struct Case {
    std::string adapter, socket;
    SelfTestRequest request;
    std::string problem;
  } cases[] = {
      {"dt006",
       "loopback,invert=data-out",
       {true, false},
       "data-out reads inverted: the profile's inversion of D0 (data-in) or of S7 (data-out) is "
       "wrong"},
      {"dt006",
       "loopback,invert=data-out",
       {true, true},
       "data-out reads inverted: the profile's inversion of S7 is wrong"},
      {"dt006",
       "loopback,invert=data-in",
       {true, true},
       "data-in reads inverted: the profile's inversion of D0 is wrong"},
      {"socket",
       "loopback,invert=clock",
       {true, true},
       "clock reads inverted: the profile's inversion of C1 is wrong"},
      {"stk200",
       "loopback,swap=data-in:clock",
       {true, false},
       "data-out follows clock (D4, pin 6), not data-in (D5, pin 7): the profile's data-in and "
       "clock are swapped"},
      {"socket",
       "loopback,swap=clock:select",
       {true, true},
       "data-out follows select (C3, pin 17), not clock (C1, pin 14)"},
      {"stk200",
       "loopback,open=data-in",
       {true, false},
       "data-out stays high (its pull-up) whatever data-in does: no jumper from pin 7 to pin 10, "
       "or data-in (D5) or data-out (S6) is open"},
      {"stk200", "loopback,open=data-in", {true, true}, "data-in (D5, pin 7) is open"},
      {"wiggler",
       "loopback,open=data-out",
       {true, false},
       "data-out stays high (its pull-up) whatever data-in does"},
      {"socket",
       "loopback,adapter=dt006",
       {true, false},
       "data-out stays high (its pull-up) whatever data-in does"},
      // The I2C adapter's own loops: SDA through its open-drain stage, SCL.
      {"i2c",
       "empty,invert=data-out",
       {false, false},
       "its read-back (S5, pin 12) reads sda inverted: the profile's inversion of D1 or of S5 is "
       "wrong"},
      {"i2c",
       "empty,open=data-in",
       {false, false},
       "its read-back (S5, pin 12) stays high whatever sda (D1, pin 3) does: the open-drain stage "
       "or sda is open"},
      {"i2c",
       "stuck-low",
       {false, false},
       "its read-back (S5, pin 12) stays low whatever sda (D1, pin 3) does: no pull-up on SDA"},
      {"i2c",
       "empty,swap=clock:data-in",
       {false, false},
       "sda shows on S4, pin 13, scl's read-back, not on its read-back (S5, pin 12): the "
       "profile's scl and sda are swapped"},
      {"spipgm",
       "stuck-low",
       {false, false},
       "data-out (S6, pin 10) reads low with nothing driving it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter + " on " + c.socket + (c.request.guided ? " guided" : ""));
    const SelfTestResult result = Run(c.adapter, c.socket, c.request);
    EXPECT_FALSE(result.passed());
    EXPECT_NE(Problems(result).find(c.problem), std::string::npos) << Problems(result);
  }
}

TEST_F(SelfTestTest, WithoutTheJumperAnEmptySocketReadsItsPullUp) {
  const SelfTestResult result = Run("dlc5", "empty", {false, false});
  EXPECT_TRUE(result.passed()) << Problems(result);
  ASSERT_EQ(result.findings.size(), 2u);
  EXPECT_EQ(result.findings[1],
            "data-out (S4, pin 13) reads high with nothing on it: its pull-up, as it should");
}

}  // namespace
}  // namespace lpt::test
