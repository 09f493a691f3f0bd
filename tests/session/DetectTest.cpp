// Detection on the simulated socket: every catalogue part, erased and with
// content of no period of its own, the faulty sockets, and the write probe
// with its own power loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "hardware/PortBackend.h"
#include "session/Detect.h"
#include "support/TextParse.h"

namespace lpt::test {
namespace {

std::vector<std::string> Names(const std::vector<ChipInfo>& parts) {
  std::vector<std::string> names;
  for (const ChipInfo& part : parts) names.emplace_back(part.name);
  return names;
}

// The address bits before the dummy 0 with ORG high and low, from the
// part's own row.
std::pair<int, int> BitsByOrg(const ChipInfo& chip) {
  switch (chip.organisation) {
    case Organisation::X8Only:
      return {chip.addressBitsX8, chip.addressBitsX8};
    case Organisation::X16Only:
      return {chip.addressBitsX16, chip.addressBitsX16};
    case Organisation::OrgPin:
      break;
  }
  return {chip.addressBitsX16, chip.addressBitsX8};
}

// The control bytes a 24xx with its pins tied low answers on: one per block.
int I2cAnswering(const ChipInfo& chip) {
  return 1 << chip.i2cBlockBits;
}

// What an erased part leaves open: every 25xx (no read tells the width),
// the 93xx parts with its organisation and address widths, and for an A or
// B part those with an ORG pin tied to its organisation; or the 24xx parts
// that answer on as many control bytes (the two-byte ones answer on one;
// with all eight answering, pins unconnected could be any).
std::vector<std::string> ErasedLookAlikes(const ChipInfo& chip) {
  std::vector<std::string> names;
  for (const ChipInfo& other : kCatalogue) {
    if (other.family != chip.family) continue;
    if (chip.family == ChipFamily::I2c24) {
      const int answering = I2cAnswering(chip);
      const bool alike = answering == 8 || I2cAnswering(other) == answering;
      if (alike) names.emplace_back(other.name);
      continue;
    }
    const bool alike =
        chip.family == ChipFamily::Spi25 ||
        (other.organisation == chip.organisation && other.addressBitsX16 == chip.addressBitsX16) ||
        (other.organisation == Organisation::OrgPin && chip.organisation != Organisation::OrgPin &&
         other.addressBitsX16 == chip.addressBitsX16);
    if (alike) names.emplace_back(other.name);
  }
  return names;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class DetectTest : public SessionTest {
 protected:
  // Detects in a session of its own on "sim:SOCKET" holding content (none:
  // the model's own).
  Detection Detect(const std::string& socket, const std::vector<uint8_t>& content,
                   bool writeProbe = false) {
    const SessionOptions options = Simulated(socket);
    ChipSession session(options, "", ui);
    if (!content.empty()) memory() = content;
    const Detection detection = DetectChip({writeProbe}, cancel);
    session.Close();
    return detection;
  }

  CancelFlag cancel;
};

TEST_F(DetectTest, EveryPartIsNamedOrAmongTheCandidatesAndNeverMistaken) {
  for (const ChipInfo& chip : kCatalogue) {
    // Erased, erased but for its first byte (what the content tells is
    // little there), and random content.
    for (const char* kind : {"erased", "first byte only", "random"}) {
      const std::string name(chip.name);
      SCOPED_TRACE(name + " " + kind);
      const bool erased = kind == std::string("erased");
      const bool random = kind == std::string("random");
      std::vector<uint8_t> content =
          random ? Random(chip.sizeBytes) : std::vector<uint8_t>(chip.sizeBytes, 0xFF);
      if (!erased && !random) content[0] = 0x12;
      const Detection d = Detect(Lower(name), content);
      EXPECT_EQ(memory(), content) << "detect wrote";
      Close();

      ASSERT_EQ(d.state, SocketState::Chip);
      EXPECT_EQ(d.family, chip.family);
      const std::vector<std::string> candidates = Names(d.candidates);
      EXPECT_NE(std::find(candidates.begin(), candidates.end(), name), candidates.end());
      if (d.part) {
        EXPECT_EQ(d.part->name, chip.name) << "a wrong single part";
      }
      if (chip.family == ChipFamily::Microwire93) {
        EXPECT_EQ(std::make_pair(d.bitsOrgHigh.value_or(0), d.bitsOrgLow.value_or(0)),
                  BitsByOrg(chip));
      }
      if (erased) {
        EXPECT_EQ(candidates, ErasedLookAlikes(chip));
        EXPECT_EQ(d.part.has_value(), d.sizes.size() == 1);
      } else if (random) {
        EXPECT_TRUE(d.part.has_value()) << d.findings.back();
        if (chip.family == ChipFamily::Spi25) {
          EXPECT_EQ(d.spiAddressBytes, chip.spiAddressBytes);
        }
        if (chip.family == ChipFamily::I2c24) {
          EXPECT_EQ(d.i2cAddressBytes, chip.i2cAddressBytes);
        }
      }
      // One line each for a person, the part line last.
      ASSERT_FALSE(d.findings.empty());
      EXPECT_EQ(d.findings.back().rfind("part: ", 0), 0u) << d.findings.back();
    }
  }
}

// A part with its ORG pin tied reads as the A or B part of its size: both
// are named, the C part stays among the candidates, and the fixed part is
// the one named (it needs no --org).
TEST_F(DetectTest, ATiedOrgPinNamesTheFixedPartAndThePartWithThePin) {
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != ChipFamily::Microwire93 || chip.organisation != Organisation::OrgPin) {
      continue;
    }
    for (const int org : {8, 16}) {
      const std::string name(chip.name);
      const std::string fixed = name + (org == 8 ? "A" : "B");
      SCOPED_TRACE(name + " with ORG tied for x" + std::to_string(org));
      const Detection d =
          Detect(Lower(name) + ",org=" + std::to_string(org), Random(chip.sizeBytes, 3));
      Close();
      const std::vector<std::string> candidates = Names(d.candidates);
      for (const std::string& part : {name, fixed}) {
        EXPECT_NE(std::find(candidates.begin(), candidates.end(), part), candidates.end()) << part;
      }
      ASSERT_TRUE(d.part.has_value()) << d.findings.back();
      EXPECT_EQ(d.part->name, fixed);
      ASSERT_TRUE(d.orgTied.has_value());
      EXPECT_EQ(d.orgTied->name, name);
      const std::string line = "part: " + fixed + ", or a " + name + " (also " + name +
                               "C) with ORG tied " + (org == 8 ? "low" : "high") + ", ";
      EXPECT_EQ(d.findings.back().rfind(line, 0), 0u) << d.findings.back();
      EXPECT_NE(d.findings.back().find("-c " + fixed + " or -c " + name + " --org " +
                                       std::to_string(org) + " fits either"),
                std::string::npos)
          << d.findings.back();
    }
  }
}

// Where the content repeats at the smallest fitting size, that part is
// likely, and the larger ones stay among the candidates; where it differs
// at the last boundary, the largest is certain.
TEST_F(DetectTest, RepeatingContentNamesTheSmallestPartOnlyAsLikely) {
  std::vector<uint8_t> twice = Random(256);
  twice.insert(twice.end(), twice.begin(), twice.end());
  const Detection repeated = Detect("25040", twice);
  Close();
  ASSERT_TRUE(repeated.part.has_value());
  EXPECT_EQ(repeated.part->name, "25020");
  EXPECT_EQ(repeated.certainty, Certainty::Likely);
  EXPECT_EQ(Names(repeated.candidates), (std::vector<std::string>{"25020", "25040"}));

  const Detection whole = Detect("25040", Random(512));
  EXPECT_EQ(whole.certainty, Certainty::Certain);
  EXPECT_EQ(Names(whole.candidates), std::vector<std::string>{"25040"});
}

// Parts whose pins reach nothing inside answer on every control byte with
// their blocks repeated: the content still names them, never a larger part.
TEST_F(DetectTest, UnconnectedPinsStillNameTheTwoWirePart) {
  for (const char* chip : {"24c02", "24c04", "24c64"}) {
    SCOPED_TRACE(chip);
    const uint32_t size = FindChip(chip)->sizeBytes;
    const Detection d = Detect(std::string(chip) + ",a-pins=unconnected", Random(size));
    Close();
    EXPECT_EQ(d.family, ChipFamily::I2c24);
    EXPECT_EQ(std::count(d.i2cAnswering.begin(), d.i2cAnswering.end(), true), 8);
    ASSERT_TRUE(d.part.has_value()) << d.findings.back();
    EXPECT_EQ(Upper(chip), std::string(d.part->name));
  }
}

TEST_F(DetectTest, EmptyAndStuckSocketsAreToldApart) {
  struct Case {
    const char* socket;
    SocketState state;
    const char* says;
  };
  const Case cases[] = {
      {"empty", SocketState::NothingAnswers, "nothing answers: the data-out line reads high"},
      {"stuck-high", SocketState::NothingAnswers, "nothing answers: the data-out line reads high"},
      {"stuck-low", SocketState::HeldLow, "data-out stuck low"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.socket);
    const Detection d = Detect(c.socket, {});
    Close();
    EXPECT_EQ(d.state, c.state);
    EXPECT_FALSE(d.family.has_value());
    EXPECT_TRUE(d.candidates.empty());
    EXPECT_FALSE(d.part.has_value());
    ASSERT_EQ(d.findings.size(), 1u);
    EXPECT_EQ(d.findings[0].rfind(c.says, 0), 0u) << d.findings[0];
  }
}

// Every part erased (where the reads leave the most open) and with content:
// the probe names the part for certain, and the memory ends as it began.
TEST_F(DetectTest, WriteProbeSettlesThePartAndRestoresEveryByte) {
  for (const ChipInfo& chip : kCatalogue) {
    for (const bool erased : {true, false}) {
      const std::string name(chip.name);
      SCOPED_TRACE(name + (erased ? " erased" : " with content"));
      const std::vector<uint8_t> content =
          erased ? std::vector<uint8_t>(chip.sizeBytes, 0xFF) : Random(chip.sizeBytes, 7);
      const Detection readsAlone = Detect(Lower(name), content);
      Close();
      const Detection d = Detect(Lower(name), content, true);
      EXPECT_EQ(memory(), content) << "a byte was not restored";
      Close();
      // Only what the reads left open costs a write.
      EXPECT_EQ(d.probes.empty(), readsAlone.certainty == Certainty::Certain);
      ASSERT_TRUE(d.part.has_value()) << d.findings.back();
      EXPECT_EQ(d.part->name, chip.name);
      EXPECT_EQ(d.certainty, Certainty::Certain);
      for (const MarkerProbe& probe : d.probes) {
        EXPECT_TRUE(probe.took);
        EXPECT_TRUE(probe.restored);
      }
    }
  }
}

// A chip that takes no write leaves the probe nothing to see: the size
// stays open, and nothing changed.
TEST_F(DetectTest, AChipThatIgnoresWritesLeavesTheSizeOpen) {
  struct Case {
    const char* chip;
    uint32_t size;
    size_t candidates;  // what the reads of an erased chip leave
  };
  for (const Case& c : {Case{"25640", 8192, 10}, Case{"93c66", 512, 2}}) {
    SCOPED_TRACE(c.chip);
    const std::string socket = std::string(c.chip) + ",fault=writes-ignored";
    const std::vector<uint8_t> erased(c.size, 0xFF);
    const Detection d = Detect(socket, erased, true);
    EXPECT_EQ(memory(), erased);
    Close();
    EXPECT_EQ(d.state, SocketState::Chip);
    EXPECT_FALSE(d.part.has_value());
    ASSERT_FALSE(d.probes.empty());
    EXPECT_FALSE(d.probes.back().took);
    EXPECT_EQ(d.candidates.size(), c.candidates);

    // Its reads still tell it.
    const Detection read = Detect(socket, Random(c.size));
    Close();
    ASSERT_TRUE(read.part.has_value());
    EXPECT_EQ(read.part->name, Upper(c.chip));
  }
}

// The port stops answering after N accesses, for N through the whole write
// probe: whatever N is, every byte holds its original or, in the one cell
// written, the marker, never a third value; and wherever a cell changed,
// detect returns (no bare port failure) with its last probe stopped, naming
// that cell and its old value, at 0 where the marker wrapped there.
TEST_F(DetectTest, APortFailureDuringTheWriteProbeNamesTheCellItChanged) {
  struct Case {
    const char* chip;
    uint32_t size;
    uint32_t cellBytes;  // what one marker covers
    const char* unit;
  };
  // The 25640's probe tries both address widths before the size and its
  // last marker wraps to 0; the 25040's takes one address byte at once;
  // the 93C56's and 93C76's write words, their last wrapping to word 0.
  for (const Case& c : {Case{"25640", 8192, 1, ""}, Case{"25040", 512, 1, ""},
                        Case{"93c56", 256, 2, "word "}, Case{"93c76", 1024, 2, "word "}}) {
    SCOPED_TRACE(c.chip);
    const std::vector<uint8_t> erased(c.size, 0xFF);
    struct Run {
      bool done = false;      // detect and the power-down went through
      bool returned = false;  // detect returned
      Detection detection;
    };
    const auto runs = [&](uint64_t accesses, bool writeProbe) {
      const SessionOptions options =
          Simulated(std::string(c.chip) + ",fail-after=" + std::to_string(accesses));
      Run run;
      try {
        ChipSession session(options, "", ui);
        memory() = erased;
        run.detection = DetectChip({writeProbe}, cancel);
        run.returned = true;
        session.Close();
        run.done = true;
      } catch (const PortFault&) {
      }
      return run;
    };
    const auto fewestThatRun = [&](bool writeProbe) {
      uint64_t low = 0, high = 1u << 22;
      while (low + 1 < high) {
        const uint64_t middle = (low + high) / 2;
        (runs(middle, writeProbe).done ? high : low) = middle;
        ResetPorts();
      }
      return high;
    };
    const uint64_t readsEnd = fewestThatRun(false), probeEnd = fewestThatRun(true);
    // A step under one WRITE frame (about 100 accesses) cuts on both sides
    // of each frame's end; the sweep starts a little before the probe.
    constexpr uint64_t kStep = 37, kBefore = 100;
    ASSERT_GT(probeEnd, readsEnd);
    uint64_t cut = 0;
    for (uint64_t n = readsEnd - kBefore; n < probeEnd; n += kStep) {
      SCOPED_TRACE("after " + std::to_string(n) + " accesses");
      const Run run = runs(n, true);
      const std::vector<uint8_t>& now = memory();
      std::vector<uint32_t> changed;
      for (uint32_t i = 0; i < now.size(); ++i) {
        if (now[i] == erased[i]) continue;
        EXPECT_EQ(now[i], 0x00) << "byte " << i;
        if (changed.empty() || changed.back() != i / c.cellBytes)
          changed.push_back(i / c.cellBytes);
      }
      EXPECT_LE(changed.size(), 1u);
      if (!changed.empty()) {
        ++cut;
        ASSERT_TRUE(run.returned) << "a bare port failure with cell " << changed[0] << " changed";
        ASSERT_FALSE(run.detection.probes.empty());
        const MarkerProbe& probe = run.detection.probes.back();
        EXPECT_EQ(probe.stopped, ProbeStop::PortFailed);
        EXPECT_FALSE(probe.restored);
        EXPECT_NE(std::find(probe.changed.begin(), probe.changed.end(), changed[0]),
                  probe.changed.end());
        const std::string& line = run.detection.findings.back();
        const std::string old = c.cellBytes == 2 ? "0xFFFF" : "0xFF";
        EXPECT_NE(line.find(c.unit + AddressHex(changed[0])), std::string::npos) << line;
        EXPECT_NE(line.find("write " + old + " back there"), std::string::npos) << line;
        EXPECT_EQ(probe.left.empty(), false);
      }
      ResetPorts();
    }
    EXPECT_GT(cut, 0u) << "no cut left the marker: the sweep missed the probe";
  }
}

// A chip whose write cycle never ends: the probe stops at the wait's end,
// sends nothing more to the busy chip (the timing check at Close sees no
// instruction reach it), and says the byte's state is unknown.
TEST_F(DetectTest, AWriteCycleThatNeverEndsStopsTheProbeWithTheCellUnknown) {
  struct Case {
    const char* chip;
    uint32_t size;
    const char* names;  // the cell in the probe's line
  };
  for (const Case& c :
       {Case{"25640", 8192, "0x0FF (or 0x001)"}, Case{"25040", 512, "0x000"},
        Case{"93c56", 256, "word 0x080 (or word 0x000, where the memory wraps there)"}}) {
    SCOPED_TRACE(c.chip);
    const Detection d = Detect(std::string(c.chip) + ",fault=never-ready",
                               std::vector<uint8_t>(c.size, 0xFF), true);
    Close();
    ASSERT_FALSE(d.probes.empty());
    const MarkerProbe& probe = d.probes.back();
    EXPECT_EQ(probe.stopped, ProbeStop::ChipBusy);
    EXPECT_FALSE(probe.restored);
    EXPECT_FALSE(probe.changed.empty());
    EXPECT_FALSE(d.part.has_value());
    const std::string& line = d.findings.back();
    EXPECT_NE(line.find(std::string(c.names) + " may hold"), std::string::npos) << line;
    EXPECT_NE(line.find("its state is unknown"), std::string::npos) << line;
    EXPECT_NE(line.find("nothing more was sent to it"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace lpt::test
