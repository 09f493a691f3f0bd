// The fast 93-series path on every simulated part in both organisations:
// what the chip ends up holding, the decoded frames, the ready/busy poll,
// and every datasheet timing kept at the port costs of a fast card, a
// legacy port and a slow adapter (the fixture fails a test on any
// violation).
#include <memory>

#include "SocketFixture.h"
#include "chips/Catalogue.h"
#include "protocols/FastMicrowire.h"

namespace lpt::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Organised {
  std::string_view chip;
  int wordBits;
  uint64_t accessNs;
};

std::vector<Organised> EveryOrganisationAtEveryCost() {
  std::vector<Organised> cases;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family != ChipFamily::Microwire93) continue;
    for (int wordBits : {16, 8}) {
      if (!HasWordBits(chip, wordBits)) continue;
      for (uint64_t ns : {0, 100, 1000, 2000}) cases.push_back({chip.name, wordBits, ns});
    }
  }
  return cases;
}

class FastMicrowireTest : public SocketTest {
 protected:
  // A powered chip, ORG for the organisation, on a socket whose accesses
  // cost accessNs.
  void OpenChip(std::string_view chip, int wordBits, uint64_t accessNs,
                const std::string& extra = "") {
    Open(std::string(chip) + ",access-ns=" + std::to_string(accessNs) + extra);
    info_ = *FindChip(chip);
    part_ = MicrowirePartOf(info_, wordBits);
    lines_ = std::make_unique<FastLines>(PortAccessNs());
    mw_ = std::make_unique<FastMicrowire>(*lines_, part_);
    mw_->PowerUp();
    trace().Clear();
  }
  uint32_t BytesPerWord() const { return static_cast<uint32_t>(part_.geometry.wordBits / 8); }
  std::vector<sim::MicrowireFrame> Frames() { return sim::DecodeMicrowire(trace()); }
  sim::MicrowireInstruction Describe(const sim::MicrowireFrame& frame) const {
    return sim::DescribeMicrowire(frame, part_.geometry.addressBits, part_.geometry.wordBits);
  }

  ChipInfo info_{};
  MicrowirePart part_{};
  std::unique_ptr<FastLines> lines_;
  std::unique_ptr<FastMicrowire> mw_;
};

class FastMicrowireRoundTrip : public FastMicrowireTest,
                               public ::testing::WithParamInterface<Organised> {};

INSTANTIATE_TEST_SUITE_P(EveryPartBothOrganisations, FastMicrowireRoundTrip,
                         ::testing::ValuesIn(EveryOrganisationAtEveryCost()),
                         [](const ::testing::TestParamInfo<Organised>& info) {
                           return std::string(info.param.chip) + "x" +
                                  std::to_string(info.param.wordBits) + "_at_" +
                                  std::to_string(info.param.accessNs) + "ns";
                         });

// Word by word with the ready poll after each, then one READ of the whole
// chip; then ERAL and WRAL with theirs.
TEST_P(FastMicrowireRoundTrip, WritesEraseAndFillGiveWhatTheChipHolds) {
  const Organised& c = GetParam();
  OpenChip(c.chip, c.wordBits, c.accessNs,
           ",twc-actual-us=200,eral-actual-us=500,wral-actual-us=700");
  trace().enabled = false;
  const uint32_t words = part_.geometry.words, step = BytesPerWord();
  Bytes image(words * step);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37 + (i >> 8));

  mw_->EraseWriteEnable();
  for (uint32_t word = 0; word < words; ++word) {
    const uint32_t value = step == 2 ? image[2 * word] | (image[2 * word + 1] << 8) : image[word];
    mw_->Write(word, value);
  }
  EXPECT_EQ(memory(), image);
  Bytes back(image.size());
  mw_->Read(0, back.data(), words);
  EXPECT_EQ(back, image);

  mw_->EraseAll();
  EXPECT_EQ(memory(), Bytes(image.size(), 0xFF));
  mw_->WriteAll(0xA55A);
  const Bytes filled = step == 2 ? Bytes{0x5A, 0xA5} : Bytes{0x5A};
  for (size_t i = 0; i < memory().size(); ++i) ASSERT_EQ(memory()[i], filled[i % step]) << i;
  mw_->EraseWriteDisable();
  mw_->Write(0, 0);
  EXPECT_EQ(memory()[0], 0x5A) << "refused after EWDS";
  mw_->PowerDown();
}

// At 1 us per access every minimum of the family is shorter than one
// access: select with the start bit's level, its rising edge, two accesses
// per instruction bit (the level rides on the falling edge before it), the
// dummy 0's sample, three per data bit (fall, rise, sample), then fall and
// deselect.
TEST_F(FastMicrowireTest, ReadIsOneInstructionWithNoWaitBeyondTheAccesses) {
  OpenChip("93C66", 16, 1000);
  for (size_t i = 0; i < memory().size(); ++i) memory()[i] = static_cast<uint8_t>(i + 0x40);
  const uint64_t start = now();
  Bytes back(8);
  mw_->Read(0xFE, back.data(), 4);
  EXPECT_EQ(now() - start, (1 + 1 + 10 * 2 + 1 + 64 * 3 + 2) * 1000u);
  const std::vector<uint8_t>& m = memory();
  EXPECT_EQ(back, (Bytes{m[0x1FC], m[0x1FD], m[0x1FE], m[0x1FF], m[0], m[1], m[2], m[3]}))
      << "from the last word the read wraps to 0";
  const std::vector<sim::MicrowireFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(Describe(frames[0]).name, "READ");
  EXPECT_EQ(Describe(frames[0]).address, 0xFEu);
}

// The poll after WRITE: select falls to start the cycle, stays low for the
// minimum, rises with data in low, and no clock edge follows until ready:
// the chip never sees a start bit while busy, and the write costs its real
// cycle, not the datasheet maximum.
TEST_F(FastMicrowireTest, WritePollSelectsAgainAndSamplesWithoutClocking) {
  OpenChip("93C46", 16, 1000, ",twc-actual-us=1500");
  mw_->EraseWriteEnable();
  trace().Clear();
  mw_->Write(0x21, 0xBEEF);
  EXPECT_EQ(memory()[0x42], 0xEF);
  EXPECT_EQ(memory()[0x43], 0xBE);

  const std::vector<sim::MicrowireFrame> frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  const sim::MicrowireInstruction write = Describe(frames[0]);
  EXPECT_EQ(write.name, "WRITE");
  EXPECT_EQ(write.address, 0x21u);
  EXPECT_EQ(write.data, 0xBEEFu);
  const sim::MicrowireFrame& poll = frames[1];
  EXPECT_EQ(poll.risingEdges, 0);
  EXPECT_GE(poll.startNs - frames[0].endNs, 250u) << "select low for the minimum";
  ASSERT_FALSE(poll.reads.empty());
  EXPECT_TRUE(poll.reads.back()) << "ends on ready";
  EXPECT_FALSE(poll.reads.front()) << "busy first";
  const uint64_t cycle = poll.endNs - frames[0].endNs;
  EXPECT_GE(cycle, 1500 * kNsPerUs);
  EXPECT_LT(cycle, 1500 * kNsPerUs + 5 * kNsPerUs);
  for (const sim::LineChange& si : Changes(sim::Line::SI)) {
    EXPECT_FALSE(si.ns > poll.startNs && si.ns < poll.endNs) << "data in steady while polled";
  }
}

// ERAL and WRAL poll the same way, each for its own cycle time.
TEST_F(FastMicrowireTest, EraseAllAndWriteAllEachWaitTheirOwnCycle) {
  OpenChip("93C86", 8, 1000, ",eral-actual-us=2000,wral-actual-us=4000");
  mw_->EraseWriteEnable();
  for (bool writeAll : {false, true}) {
    SCOPED_TRACE(writeAll ? "WRAL" : "ERAL");
    trace().Clear();
    if (writeAll) {
      mw_->WriteAll(0x3C);
    } else {
      mw_->EraseAll();
    }
    const std::vector<sim::MicrowireFrame> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Describe(frames[0]).name, writeAll ? "WRAL" : "ERAL");
    EXPECT_EQ(frames[1].risingEdges, 0);
    const uint64_t cycle = frames[1].endNs - frames[0].endNs;
    const uint64_t expected = (writeAll ? 4000 : 2000) * kNsPerUs;
    EXPECT_GE(cycle, expected);
    EXPECT_LT(cycle, expected + 5 * kNsPerUs);
    EXPECT_EQ(memory()[0x7FF], writeAll ? 0x3C : 0xFF);
  }
}

TEST_F(FastMicrowireTest, ChipThatNeverEndsItsCycleStopsThePollWithTheAddress) {
  struct Case {
    const char* what;
    void (*run)(FastMicrowire&);
    const char* message;
    uint64_t timeoutMs;
  } cases[] = {
      {"WRITE", [](FastMicrowire& mw) { mw.Write(0x3F, 0x1234); },
       "chip still busy after 30 ms at 0x07E", 30},
      {"ERAL", [](FastMicrowire& mw) { mw.EraseAll(); }, "chip still busy after 75 ms after ERAL",
       75},
      {"WRAL", [](FastMicrowire& mw) { mw.WriteAll(0); }, "chip still busy after 150 ms after WRAL",
       150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenChip("93C46", 16, 1000, ",fault=never-ready");
    mw_->EraseWriteEnable();
    const uint64_t start = now();
    try {
      c.run(*mw_);
      ADD_FAILURE() << "the poll did not give up";
    } catch (const ChipStillBusy& busy) {
      EXPECT_STREQ(busy.what(), c.message);
    }
    EXPECT_GE(now() - start, c.timeoutMs * kNsPerMs);
    EXPECT_LT(now() - start, c.timeoutMs * kNsPerMs + kNsPerMs);
    EXPECT_FALSE(socket().pins().cs) << "deselected when it gives up";
  }
}

}  // namespace
}  // namespace lpt::test
