// The check a session makes before its command: it lets every part through
// in each of its organisations, writes nothing, and stops an empty socket,
// a stuck line and a part with another address width. All of it alike on
// both line faces: the reference one and the fast path's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SessionFixture.h"
#include "hardware/FastLines.h"
#include "session/ChipAccess.h"
#include "session/ChipGuard.h"
#include "session/MarkerProbe.h"
#include "sim/Decoder.h"
#include "sim/Wiring.h"
#include "support/TextParse.h"

namespace lpt::test {
namespace {

class ChipGuardTest : public SessionTest, public ::testing::WithParamInterface<TimingProfile> {
 protected:
  // The socket at the face under test.
  SessionOptions OnFace(const std::string& socket) {
    SessionOptions options = Simulated(socket);
    options.access.timing = GetParam();
    return options;
  }

  void TearDown() override {
    SessionTest::TearDown();
    for (const std::string& path : files_) std::filesystem::remove(path);
  }

  std::string TempPath(const std::string& name) {
    // A parameterised test's name holds a '/': one file name per test all the
    // same, and per run, so that two checkouts' tests never share a file.
    static const std::string run = std::to_string(std::random_device{}());
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    const std::string path =
        (std::filesystem::temp_directory_path() / ("lpt-" + run + "-" + test + "-" + name))
            .string();
    files_.push_back(path);
    return path;
  }
  // "SOCKET,image=FILE": the chip holds content from power-up on, as a real
  // chip holds its data.
  std::string WithImage(const std::string& socket, const std::vector<uint8_t>& content) {
    const std::string path = TempPath("chip.img");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      std::fwrite(content.data(), 1, content.size(), file);
      std::fclose(file);
    }
    return socket + ",image=" + path;
  }
  // The session writes the trace to its file as it goes and keeps none in
  // memory: read back from the file.
  SessionOptions Traced(const std::string& socket) {
    SessionOptions options = OnFace(socket);
    options.trace = TempPath("trace.vcd");
    return options;
  }

  // The register writes that give the VCD's line changes, one per change in
  // the file's order, for the decoder: enough to see the instructions sent.
  static sim::Trace TraceFromVcd(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::map<char, bool> level;
    std::map<std::string, char> code;
    sim::Trace trace;
    bool body = false;
    uint64_t ns = 0;
    std::string line;
    // The two-wire file's SDA is the bus: the host's line carries it here,
    // so that the decoder sees the chip's acknowledges and data as well.
    auto registers = [&] {
      const uint8_t data = level[code["VCC"]] ? kSupplyOn : 0;
      const bool twoWire = code.count("SCL") != 0;
      for (unsigned control = 0; control < 256; ++control) {
        const sim::Pins pins = sim::PinsFrom(trace.wiring, data, static_cast<uint8_t>(control));
        const bool same = twoWire
                              ? pins.sck == level[code["SCL"]] && pins.si == level[code["SDA"]] &&
                                    pins.aux == level[code["WP"]]
                              : pins.cs == level[code["CS"]] && pins.sck == level[code["SCK"]] &&
                                    pins.si == level[code["SI"]] && pins.aux == level[code["AUX"]];
        if (same) {
          return std::pair<uint8_t, uint8_t>(data, static_cast<uint8_t>(control));
        }
      }
      ADD_FAILURE() << "no register values give the lines at " << ns << " ns";
      return std::pair<uint8_t, uint8_t>(data, 0);
    };
    while (std::getline(in, line)) {
      char name[16] = {};
      char id = 0;
      if (std::sscanf(line.c_str(), "$var wire 1 %c %15s $end", &id, name) == 2) code[name] = id;
      if (line == "$end" && !body) {
        body = true;
        std::tie(trace.startData, trace.startControl) = registers();
      } else if (line[0] == '#') {
        ns = std::stoull(line.substr(1));
      } else if ((line[0] == '0' || line[0] == '1') && line.size() == 2) {
        level[line[1]] = line[0] == '1';
        if (!body || line[1] == code["violation"]) continue;
        if (line[1] == code["SO"]) {
          trace.events.push_back(
              {ns, sim::kStatusOffset, sim::StatusFor(trace.wiring, line[0] == '1'), false});
          continue;
        }
        const auto [data, control] = registers();
        trace.events.push_back({ns, sim::kDataOffset, data, true});
        trace.events.push_back({ns, sim::kControlOffset, control, true});
      }
    }
    EXPECT_TRUE(body) << path;
    return trace;
  }

  // Every part in each organisation it takes, erased and with content: the
  // check before a session for change passes and the chip ends as it was,
  // with nothing written (but the erased chip's marker, where allowed).
  void EveryPartPassesAndEndsAsItWas(const std::string& change, bool erasedTakesAMarker) {
    for (const ChipInfo& chip : kCatalogue) {
      for (const int org : {16, 8}) {
        if (chip.family != ChipFamily::Microwire93 && org == 8) continue;
        if (chip.family == ChipFamily::Microwire93 && !HasWordBits(chip, org)) continue;
        for (const bool erased : {true, false}) {
          const std::string name(chip.name);
          SCOPED_TRACE(name + " x" + std::to_string(org) + (erased ? " erased" : " with content"));
          const std::vector<uint8_t> content =
              erased ? std::vector<uint8_t>(chip.sizeBytes, 0xFF) : Random(chip.sizeBytes);
          PartChoice part{name, {}};
          if (chip.family == ChipFamily::Microwire93) part.org = org;
          const ChipPlan plan = PlanChip(part);
          const SessionOptions options = Traced(WithImage(Lower(name), content));
          EXPECT_NO_THROW({
            ChipSession session(options, plan, change, ui);
            session.Close();
          });
          EXPECT_EQ(memory(), content);
          Close();
          if (!(erased && erasedTakesAMarker)) ExpectNothingWritten(plan, options.trace);
        }
      }
    }
    EXPECT_TRUE(ui.warnings.empty());
  }

  // No instruction in the trace that could change a chip: 25xx WRITE and
  // WRSR, 93xx WRITE, ERASE, ERAL, WRAL and EWEN, 24xx data bytes ended by
  // a STOP (a repeated START drops them).
  static void ExpectNothingWritten(const ChipPlan& plan, const std::string& vcd) {
    const sim::Trace trace = TraceFromVcd(vcd);
    if (plan.i2c()) {
      const std::vector<sim::I2cFrame> frames = sim::DecodeI2c(trace);
      EXPECT_FALSE(frames.empty()) << "no frames in " << vcd;
      for (const sim::I2cFrame& frame : frames) {
        const sim::I2cTransfer transfer =
            sim::DescribeI2c(frame, plan.chip.i2cAddressBytes, plan.chip.i2cBlockBits);
        EXPECT_FALSE(frame.stopped && transfer.name == "write") << "a 24xx write";
      }
      return;
    }
    EXPECT_FALSE(sim::DecodeSpi(trace).empty() && sim::DecodeMicrowire(trace).empty())
        << "no frames in " << vcd;
    for (const sim::SpiFrame& frame : sim::DecodeSpi(trace)) {
      if (frame.mosi.empty()) continue;
      const uint8_t instruction = frame.mosi[0] & ~0x08;  // without address bit 8
      EXPECT_NE(instruction, 0x02) << "WRITE";
      EXPECT_NE(frame.mosi[0], 0x01) << "WRSR";
    }
    const MicrowireGeometry geometry =
        GeometryFor(plan.chip, plan.microwire() ? plan.wordBits : 16);
    for (const sim::MicrowireFrame& frame : sim::DecodeMicrowire(trace)) {
      const std::string name =
          sim::DescribeMicrowire(frame, geometry.addressBits, geometry.wordBits).name;
      for (const char* changing : {"WRITE", "ERASE", "ERAL", "WRAL", "EWEN"}) {
        EXPECT_NE(name, changing);
      }
    }
  }

 private:
  std::vector<std::string> files_;
};

// Every part in each organisation it takes, erased and with content.
TEST_P(ChipGuardTest, EveryPartPassesInEachOrganisationAndNothingIsWritten) {
  EveryPartPassesAndEndsAsItWas("", false);
}

TEST_P(ChipGuardTest, AnEmptyStuckOrOtherPartStopsTheCommandWithWhatWasSeen) {
  struct Case {
    const char* socket;
    PartChoice chosen;
    const char* says;
    uint32_t contentBytes = 0;  // the chip's, where the width shows only in content
  };
  const std::string nothing =
      "no chip answers: the data-out line reads high; check the chip's seating and the socket's "
      "supply";
  const std::vector<Case> cases = {
      {"empty", {"25040", {}}, nothing.c_str()},
      {"empty", {"93C46", {}}, nothing.c_str()},
      {"stuck-high", {"25640", {}}, nothing.c_str()},
      {"stuck-high", {"93C86", 8}, nothing.c_str()},
      {"stuck-low", {"25040", {}}, "data-out stuck low"},
      {"stuck-low", {"93C66", {}}, "data-out stuck low"},
      {"93c86",
       {"93C46", 16},
       "takes 10 address bits with ORG high, where the 93C46 (x16) takes 6: it is a 93C76 or "
       "93C86;"},
      {"93c86",
       {"93C46", 8},
       "takes 11 address bits with ORG low, where the 93C46 (x8) takes 7: it is a 93C76 or 93C86;"},
      {"93c66a",
       {"93C66", 16},
       "takes 9 address bits with ORG high, where the 93C66 (x16) takes 8: it is a 93C56A or "
       "93C66A, or a 93C56 or 93C66 with ORG tied low; choose --org 8 or -c 93C66A"},
      {"25640",
       {"25040", {}},
       "takes two address bytes (16 bits), where the 25040 takes one address byte",
       8192},
      {"25040",
       {"25640", {}},
       "takes one address byte, where the 25640 takes two address bytes (16 bits)",
       512},
      {"93c66",
       {"25040", {}},
       "no 25-series chip answers, but a 93-series chip does (93C56 or 93C66): choose the part in "
       "the socket"},
      {"25040", {"93C46", {}}, "no 93-series chip answers, but a 25-series chip does: choose"},
      // A tied ORG pin: the A or B part and the C part in that organisation
      // answer alike, and either choice works.
      {"93c46,org=8",
       {"93C46", {}},
       "takes 7 address bits with ORG high, where the 93C46 (x16) takes 6: it is a 93C46A, or a "
       "93C46 with ORG tied low; choose --org 8 or -c 93C46A"},
      {"93c46,org=16",
       {"93C46", 8},
       "takes 6 address bits with ORG low, where the 93C46 (x8) takes 7: it is a 93C46B, or a "
       "93C46 with ORG tied high; choose --org 16 or -c 93C46B"},
      {"93c66,org=16",
       {"93C66A", {}},
       "takes 8 address bits with ORG low, where the 93C66A (x8) takes 9: it is a 93C56B or "
       "93C66B, or a 93C56 or 93C66 with ORG tied high; choose -c 93C66B or -c 93C66 --org 16"},
      {"93c86,org=8",
       {"93C46", {}},
       "it is a 93C76A or 93C86A, or a 93C76 or 93C86 with ORG tied low; choose -c 93C76A or "
       "93C86A, or -c 93C76 or 93C86 with --org 8"},
      {"empty", {"24C02", {}}, "no chip answers: no control byte 0xA0..0xAE is acknowledged"},
      {"stuck-low", {"24C64", {}}, "SDA stuck low"},
      {"24c02", {"24C16", {}}, "answers on control bytes 0xA0 only, where the 24C16 answers on 8"},
      {"24c16", {"24C02", {}}, "more blocks than the 24C02's 1, a larger part", 2048},
      {"24c32",
       {"24C02", {}},
       "takes two address bytes (16 bits), where the 24C02 takes one address byte",
       4096},
      {"24c16",
       {"24C64", {}},
       "takes one address byte, where the 24C64 takes two address bytes (16 bits)",
       2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.socket) + " chosen as " + c.chosen.chip);
    const ChipPlan plan = PlanChip(c.chosen);
    const std::vector<uint8_t> content = Random(c.contentBytes);
    SessionOptions options =
        OnFace(c.contentBytes > 0 ? WithImage(c.socket, content) : std::string(c.socket));
    try {
      ChipSession session(options, plan, "", ui);
      ADD_FAILURE() << "the session opened";
    } catch (const ChipNotAnswering& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
    // The socket is powered down again after the refusal, the chip as it was.
    EXPECT_FALSE(sim().socket().pins().vcc);
    if (c.contentBytes > 0) {
      EXPECT_EQ(memory(), content);
    }
    Close();

    // With force the session opens and warns the same.
    options.force = true;
    ui.warnings.clear();
    {
      ChipSession session(options, plan, "", ui);
      session.Close();
    }
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_NE(ui.warnings[0].find(c.says), std::string::npos) << ui.warnings[0];
    Close();
  }
}

// Before a command that changes the chip, every part in each organisation
// passes and ends as it was: with content the reads settle it and nothing
// is written; erased, one marker at the half is written and restored.
TEST_P(ChipGuardTest, EveryPartPassesBeforeAChangeAndEndsAsItWas) {
  EveryPartPassesAndEndsAsItWas("write", true);
}

// A part chosen larger than the chip, with the same address width, is
// refused before a write, an erase or a fill, naming the chip's part, with
// the chip as it was; a read goes on without a write (and warns after).
TEST_P(ChipGuardTest, ASmallerChipOfTheSameWidthIsRefusedBeforeAChange) {
  struct Case {
    const char* socket;
    PartChoice chosen;
    uint32_t size;  // the chip's
    const char* says;
  };
  const std::vector<Case> cases = {
      {"25640",
       {"25128", {}},
       8192,
       "the chip in the socket is a 25640, smaller than the 25128: a marker written at 0x2000 "
       "showed at 0, where the memory wraps (the old value was restored); choose the part in the "
       "socket"},
      {"25640",
       {"25512", {}},
       8192,
       "is a 25640, smaller than the 25512: a marker written at 0x8000"},
      {"25010",
       {"25040", {}},
       128,
       "is a 25010, smaller than the 25040: a marker written at 0x100"},
      {"93c56",
       {"93C66", 16},
       256,
       "is a 93C56, smaller than the 93C66 (x16): a marker written at word 0x080 showed at 0"},
      {"93c76",
       {"93C86", 8},
       1024,
       "is a 93C76, smaller than the 93C86 (x8): a marker written at byte 0x400 showed at 0"},
      {"93c56a", {"93C66A", {}}, 256, "is a 93C56A, smaller than the 93C66A (x8)"},
      {"24c128",
       {"24C256", {}},
       16384,
       "is a 24C128, smaller than the 24C256: a marker written at 0x4000"},
      {"24c01",
       {"24C02", {}},
       128,
       "is a 24C01, smaller than the 24C02: a marker written at 0x080"},
      // Pins unconnected inside: every control byte answers, the blocks repeat.
      {"24c02,a-pins=unconnected", {"24C16", {}}, 256, "is a 24C02, smaller than the 24C16"},
      {"24c04,a-pins=unconnected", {"24C16", {}}, 512, "is a 24C04, smaller than the 24C16"},
  };
  for (const Case& c : cases) {
    for (const bool erased : {true, false}) {
      SCOPED_TRACE(std::string(c.socket) + " chosen as " + c.chosen.chip +
                   (erased ? " erased" : " with content"));
      const ChipPlan plan = PlanChip(c.chosen);
      const std::vector<uint8_t> content =
          erased ? std::vector<uint8_t>(c.size, 0xFF) : Random(c.size);
      const std::string socket = WithImage(c.socket, content);
      try {
        const SessionOptions options = OnFace(socket);
        ChipSession session(options, plan, "write", ui);
        ADD_FAILURE() << "the session opened";
      } catch (const ChipNotAnswering& error) {
        EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
      }
      EXPECT_EQ(memory(), content);
      Close();

      // Nothing is written before a read.
      const SessionOptions options = Traced(socket);
      {
        ChipSession session(options, plan, "", ui);
        session.Close();
      }
      Close();
      ExpectNothingWritten(plan, options.trace);
    }
  }
}

// A part that holds the same content in both halves is not taken for a
// smaller one: the marker stays where it was written.
TEST_P(ChipGuardTest, APartHoldingItsContentTwicePassesBeforeAChange) {
  std::vector<uint8_t> twice = Random(8192);
  twice.insert(twice.end(), twice.begin(), twice.end());
  const ChipPlan plan = PlanChip({"25128", {}});
  {
    const SessionOptions options = OnFace(WithImage("25128", twice));
    ChipSession session(options, plan, "write", ui);
    session.Close();
  }
  EXPECT_EQ(memory(), twice);
  Close();

  // A 24C04 whose two blocks hold the same data: a read and a write go on.
  std::vector<uint8_t> blocks = Random(256);
  blocks.insert(blocks.end(), blocks.begin(), blocks.end());
  const ChipPlan twoWire = PlanChip({"24C04", {}});
  for (const char* change : {"", "write"}) {
    const SessionOptions options = OnFace(WithImage("24c04", blocks));
    EXPECT_NO_THROW({
      ChipSession session(options, twoWire, change, ui);
      session.Close();
    }) << change;
    EXPECT_EQ(memory(), blocks);
    Close();
  }
}

// A two-byte part that holds a byte or two at its start and is erased
// beyond: the width reads find 0xFF where a one-byte part would show the
// bytes moved on, which tells nothing, so the chosen part stands.
TEST_P(ChipGuardTest, AMostlyErasedTwoBytePartIsNotTakenForAOneBytePart) {
  for (const char* part : {"24C32", "24C256"}) {
    const ChipPlan plan = PlanChip({part, {}});
    std::vector<uint8_t> content(plan.chip.sizeBytes, 0xFF);
    content[0] = 0x12;
    for (const char* change : {"", "write"}) {
      SCOPED_TRACE(std::string(part) + " " + change);
      const SessionOptions options = OnFace(WithImage(Lower(part), content));
      EXPECT_NO_THROW({
        ChipSession session(options, plan, change, ui);
        session.Close();
      });
      EXPECT_EQ(memory(), content);
      Close();
    }
  }
}

// The port stops after N accesses, for N through the whole check before a
// change: every cell holds its old value or, in the one written, the
// marker; and wherever one changed, the failure names it, at 0 where the
// marker wrapped there, and its old value. A chip whose write cycle never
// ends stops the check with nothing more sent to it.
TEST_P(ChipGuardTest, APortFailureOrABusyChipDuringTheMarkerNamesTheCell) {
  struct Case {
    const char* socket;
    PartChoice chosen;
    uint32_t size;
    uint32_t cellBytes;
    const char* unit;
  };
  for (const Case& c :
       {Case{"25640", {"25128", {}}, 8192, 1, ""}, Case{"25128", {"25128", {}}, 16384, 1, ""},
        Case{"93c56", {"93C66", 16}, 256, 2, "word "}}) {
    SCOPED_TRACE(std::string(c.socket) + " chosen as " + c.chosen.chip);
    const ChipPlan plan = PlanChip(c.chosen);
    const std::vector<uint8_t> erased(c.size, 0xFF);
    // A session on the erased chip whose port stops after the given
    // accesses: whether it opened and closed, and what stopped it.
    struct Outcome {
      bool done = false;
      std::string failure;
    };
    const auto opens = [&](uint64_t accesses, const std::string& change) {
      const SessionOptions options = OnFace(
          WithImage(std::string(c.socket) + ",fail-after=" + std::to_string(accesses), erased));
      Outcome outcome;
      try {
        ChipSession session(options, plan, change, ui);
        session.Close();
        outcome.done = true;
      } catch (const PortFault& fault) {
        outcome.failure = fault.what();
      } catch (const ChipNotAnswering& refused) {
        outcome.done = true;  // the check went through and refused
      }
      return outcome;
    };
    const auto fewestThatOpen = [&](const std::string& change) {
      uint64_t low = 0, high = 1u << 22;
      while (low + 1 < high) {
        const uint64_t middle = (low + high) / 2;
        (opens(middle, change).done ? high : low) = middle;
        ResetPorts();
      }
      return high;
    };
    const uint64_t readOnlyEnd = fewestThatOpen(""), changeEnd = fewestThatOpen("write");
    ASSERT_GT(changeEnd, readOnlyEnd);
    // A step under one frame cuts on both sides of each frame's end; the
    // sweep starts a little before the check's writing part. The fast face
    // polls the busy chip in thousands of accesses and shares the probe's
    // code: a coarser step there keeps the test short.
    const uint64_t kStep = GetParam() == TimingProfile::Fast ? 89 : 29;
    uint64_t cut = 0;
    for (uint64_t n = readOnlyEnd > kStep ? readOnlyEnd - kStep : 0; n < changeEnd; n += kStep) {
      SCOPED_TRACE("after " + std::to_string(n) + " accesses");
      const Outcome outcome = opens(n, "write");
      std::vector<uint32_t> changed;
      const std::vector<uint8_t>& now = memory();
      for (uint32_t i = 0; i < now.size(); ++i) {
        if (now[i] == erased[i]) continue;
        EXPECT_EQ(now[i], 0x00) << "byte " << i;
        if (changed.empty() || changed.back() != i / c.cellBytes)
          changed.push_back(i / c.cellBytes);
      }
      EXPECT_LE(changed.size(), 1u);
      if (!changed.empty()) {
        ++cut;
        const std::string old = c.cellBytes == 2 ? "0xFFFF" : "0xFF";
        EXPECT_NE(outcome.failure.find(c.unit + AddressHex(changed[0])), std::string::npos)
            << outcome.failure;
        EXPECT_NE(outcome.failure.find("write " + old + " back there"), std::string::npos)
            << outcome.failure;
      }
      ResetPorts();
    }
    EXPECT_GT(cut, 0u) << "no cut left the marker: the sweep missed it";

    // A write cycle that never ends: a busy chip (not a wrong part), the
    // cell's state unknown.
    try {
      const SessionOptions options =
          OnFace(WithImage(std::string(c.socket) + ",fault=never-ready", erased));
      ChipSession session(options, plan, "write", ui);
      ADD_FAILURE() << "the session opened";
    } catch (const ChipStillBusy& refused) {
      EXPECT_NE(std::string(refused.what()).find("nothing more was sent to it"), std::string::npos)
          << refused.what();
      EXPECT_NE(std::string(refused.what()).find("its state is unknown"), std::string::npos)
          << refused.what();
    }
    Close();
  }
}

// A whole-chip read whose upper half repeats its lower half, as a smaller
// part of the same width reads, names that part; a part without one, a
// range and content that does not repeat are not flagged.
TEST(ReadWarningTest, AReadWhoseHalvesRepeatNamesTheSmallerPart) {
  const auto twice = [](std::vector<uint8_t> half) {
    half.insert(half.end(), half.begin(), half.end());
    return half;
  };
  std::mt19937 generator(5);
  std::vector<uint8_t> random(2048);
  for (uint8_t& byte : random) byte = static_cast<uint8_t>(generator());
  const auto part = [&](size_t bytes) {
    return std::vector<uint8_t>(random.begin(), random.begin() + static_cast<ptrdiff_t>(bytes));
  };
  struct Case {
    // Not a PartChoice: g++ 12 (mingw) warns of its string in this table.
    const char* chip;
    std::optional<int> org;
    std::vector<uint8_t> read;
    const char* says;  // empty: no warning
  };
  const std::vector<Case> cases = {
      {"25040", {}, twice(part(256)), "the chip may be a 25020 read past its end"},
      {"25040", {}, twice(twice(part(128))), "the chip may be a 25010 read past its end"},
      {"93C66", 16, twice(part(256)),
       "the upper half of the 93C66 (x16) read repeats its lower half: the chip may be a 93C56 "
       "read past its end"},
      {"93C86", 8, twice(part(1024)), "the chip may be a 93C76 read past its end"},
      {"25040", {}, part(512), ""},
      {"25010", {}, twice(part(64)), ""},  // no smaller 25xx
      {"93C46", 16, twice(part(64)), ""},  // nor 93xx
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chip) + " read " + std::to_string(c.read.size()) + " bytes");
    const std::string warning = ReadWarning(PlanChip({c.chip, c.org}), c.read);
    if (std::string(c.says).empty()) {
      EXPECT_EQ(warning, "");
    } else {
      EXPECT_NE(warning.find(c.says), std::string::npos) << warning;
    }
  }
  // A range of the chip: its halves are not the chip's.
  ChipPlan range = PlanChip({"25040", {}});
  PlanRange(range, {"0x100", "0x100", {}});
  EXPECT_EQ(ReadWarning(range, twice(part(128))), "");
}

TEST(ReadWarningTest, AReadOfOneValueThroughoutIsFlagged) {
  const ChipPlan plan = PlanChip({"25040", {}});
  EXPECT_NE(ReadWarning(plan, std::vector<uint8_t>(512, 0xFF)).find("may be erased, or absent"),
            std::string::npos);
  EXPECT_NE(ReadWarning(plan, std::vector<uint8_t>(512, 0x00)).find("held low"), std::string::npos);
  std::vector<uint8_t> almost(512, 0xFF);
  almost[511] = 0xFE;
  EXPECT_EQ(ReadWarning(plan, almost), "");
  EXPECT_EQ(ReadWarning(plan, std::vector<uint8_t>(512, 0x5A)), "");
}

INSTANTIATE_TEST_SUITE_P(Faces, ChipGuardTest,
                         ::testing::Values(TimingProfile::Reference, TimingProfile::Fast),
                         [](const ::testing::TestParamInfo<TimingProfile>& info) {
                           return info.param == TimingProfile::Fast ? "fast" : "reference";
                         });

}  // namespace
}  // namespace lpt::test
