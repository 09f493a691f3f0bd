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
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SessionFixture.h"
#include "session/ChipAccess.h"
#include "session/ChipGuard.h"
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
    // A parameterised test's name holds a '/': one file name per test all the same.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    const std::string path =
        (std::filesystem::temp_directory_path() / ("lpt-" + test + "-" + name)).string();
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
    auto registers = [&] {
      const uint8_t data = level[code["VCC"]] ? kSupplyOn : 0;
      for (unsigned control = 0; control < 256; ++control) {
        const sim::Pins pins = sim::PinsFrom(data, static_cast<uint8_t>(control));
        if (pins.cs == level[code["CS"]] && pins.sck == level[code["SCK"]] &&
            pins.si == level[code["SI"]] && pins.aux == level[code["AUX"]]) {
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
          trace.events.push_back({ns, sim::kStatusOffset, sim::StatusFor(line[0] == '1'), false});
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

  // No instruction in the trace that could change a chip: 25xx WRITE and
  // WRSR, 93xx WRITE, ERASE, ERAL, WRAL and EWEN.
  static void ExpectNothingWritten(const ChipPlan& plan, const std::string& vcd) {
    const sim::Trace trace = TraceFromVcd(vcd);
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
  for (const ChipInfo& chip : kCatalogue) {
    for (const int org : {16, 8}) {
      if (chip.family == ChipFamily::Spi25 && org == 8) continue;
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
          ChipSession session(options, plan, "", ui);
          session.Close();
        });
        EXPECT_EQ(memory(), content);
        Close();
        ExpectNothingWritten(plan, options.trace);
      }
    }
  }
  EXPECT_TRUE(ui.warnings.empty());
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
       "93C66A;"},
      {"25640",
       {"25040", {}},
       "takes two address bytes (16 bits), where the 25040 takes one address byte",
       8192},
      {"25040",
       {"25640", {}},
       "takes one address byte, where the 25640 takes two address bytes (16 bits)",
       512},
      {"93c66", {"25040", {}}, "(a 93-series part answers instead: 93C56 or 93C66)"},
      {"25040", {"93C46", {}}, "(a 25-series part answers instead)"},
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

TEST(UniformReadWarningTest, AReadOfOneValueThroughoutIsFlagged) {
  const ChipPlan plan = PlanChip({"25040", {}});
  EXPECT_NE(
      UniformReadWarning(plan, std::vector<uint8_t>(512, 0xFF)).find("may be erased, or absent"),
      std::string::npos);
  EXPECT_NE(UniformReadWarning(plan, std::vector<uint8_t>(512, 0x00)).find("held low"),
            std::string::npos);
  std::vector<uint8_t> almost(512, 0xFF);
  almost[511] = 0xFE;
  EXPECT_EQ(UniformReadWarning(plan, almost), "");
  EXPECT_EQ(UniformReadWarning(plan, std::vector<uint8_t>(512, 0x5A)), "");
}

INSTANTIATE_TEST_SUITE_P(Faces, ChipGuardTest,
                         ::testing::Values(TimingProfile::Reference, TimingProfile::Fast),
                         [](const ::testing::TestParamInfo<TimingProfile>& info) {
                           return info.param == TimingProfile::Fast ? "fast" : "reference";
                         });

}  // namespace
}  // namespace lpt::test
