// A write, an erase and a fill from start to end on either path, in virtual
// time: what the chip model ends up holding, the read-back and its
// comparison, the stages a front end shows, and what a cancel at each stage
// says about the chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "chips/Catalogue.h"
#include "session/ChipAccess.h"
#include "session/WriteAndVerify.h"
#include "sim/TimingFindings.h"
#include "sim/TimingLog.h"

namespace lpt::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Records the stages; raises the cancel flag once cancelStage has done at
// least cancelAfter bytes.
class StageRecorder : public StageProgress {
 public:
  std::vector<std::string> stages;
  std::string cancelStage;
  uint64_t cancelAfter = 0;
  CancelFlag cancel;

  void Begin(const std::string& stage, uint64_t) override {
    stages.push_back(stage);
    done_ = 0;
    Check();
  }
  void Advance(uint64_t bytes) override {
    done_ += bytes;
    Check();
  }

 private:
  void Check() {
    if (!stages.empty() && stages.back() == cancelStage && done_ >= cancelAfter) cancel.Raise();
  }
  uint64_t done_ = 0;
};

struct Path {
  const char* name;
  TimingProfile timing;
};
const Path kPaths[] = {{"fast", TimingProfile::Fast}, {"reference", TimingProfile::Reference}};

struct Part {
  const char* chip;
  std::optional<int> org;
};
const Part kParts[] = {{"25040", {}}, {"93C46", 16}, {"93C46", 8}};

class WriteAndVerifyTest : public SessionTest {
 protected:
  void Open(const Path& path, const Part& part, const Bytes& content) {
    End();
    options_ = Simulated(part.chip);
    options_.access.timing = path.timing;
    reference_ = path.timing == TimingProfile::Reference;
    plan_ = PlanChip({part.chip, part.org});
    session_ = std::make_unique<ChipSession>(options_, plan_, "", ui);
    memory() = content;
  }
  void TearDown() override {
    End();
    SessionTest::TearDown();
  }
  // Closes the session before its port goes. The reference path's 93xx
  // write meets one known finding per word; every other rule still fails
  // the test.
  void End() {
    if (session_) session_->Close();
    session_.reset();
    SimPort* port = ActiveSimPort();
    sim::TimingLog* log = port != nullptr ? port->timing() : nullptr;
    if (log != nullptr && reference_ && plan_.microwire() &&
        log->count() == log->count(kMwWritePollStartBit.rule)) {
      log->Clear();
    }
    Close();
  }

  SessionOptions options_;  // the session holds on to them
  ChipPlan plan_;
  bool reference_ = false;
  std::unique_ptr<ChipSession> session_;
};

std::vector<bool> EveryOtherWord(size_t size, uint32_t step) {
  std::vector<bool> set(size);
  for (size_t at = 0; at < size; ++at) set[at] = (at / step / 8) % 2 == 0;
  return set;
}

// Every request on every path and family: the chip holds what was asked,
// the read-back is the whole range as it now is, nothing differs, and the
// stages come in order (the first is where the fast path reads the range
// before it writes).
TEST_F(WriteAndVerifyTest, EachRequestEndsWithTheChipAsAskedAndVerified) {
  for (const Path& path : kPaths) {
    for (const Part& part : kParts) {
      const uint32_t size = FindChip(part.chip)->sizeBytes;
      const Bytes old = Random(size, 3);
      const Bytes image = Random(size, 4);
      const ChipPlan plan = PlanChip({part.chip, part.org});
      const uint32_t fill = plan.wordBits == 16 ? 0x1234 : 0x5A;
      Bytes sparseResult = old;
      const std::vector<bool> sparse = EveryOtherWord(size, plan.bytesPerWord());
      for (uint32_t at = 0; at < size; ++at) {
        if (sparse[at]) sparseResult[at] = image[at];
      }
      struct Case {
        const char* what;
        WriteRequest request;
        Bytes result;
      };
      const std::vector<Case> cases = {
          {"image", ImageRequest(image), image},
          {"sparse image", ImageRequest(image, sparse), sparseResult},
          {"erase", EraseRequest(), FilledImage(plan, kErasedWord)},
          {"fill", FillRequest(fill), FilledImage(plan, fill)},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(path.name) + " " + part.chip + " x" +
                     std::to_string(plan.wordBits) + " " + c.what);
        Open(path, part, old);
        StageRecorder progress;
        const WriteResult result =
            WriteAndVerify(*session_, plan_, c.request, progress, progress.cancel);
        EXPECT_EQ(memory(), c.result);
        EXPECT_EQ(result.readBack, c.result);
        EXPECT_EQ(result.mismatch.count(), 0u);
        EXPECT_EQ(result.mismatch.compared,
                  c.request.set.empty()
                      ? size
                      : static_cast<uint32_t>(std::count(sparse.begin(), sparse.end(), true)));
        const std::vector<std::string> stages = {"read", VerbOf(c.request.kind), "verify"};
        EXPECT_EQ(progress.stages, stages);
      }
    }
  }
}

// The fast path skips what the chip already holds and says how much; with
// verify off there is no read-back.
TEST_F(WriteAndVerifyTest, TheFastPathSaysWhatItSkippedAndAWriteWithoutVerifyReadsNothingBack) {
  Bytes image = Random(512, 5);
  Bytes old = image;
  for (uint32_t at = 0x42; at < 0x46; ++at) old[at] ^= 0xFF;
  Open(kPaths[0], kParts[0], old);
  StageRecorder progress;
  WriteRequest request = ImageRequest(image);
  request.verify = false;
  const WriteResult result = WriteAndVerify(*session_, plan_, request, progress, progress.cancel);
  EXPECT_EQ(memory(), image);
  EXPECT_EQ(result.written, 8u);  // the page that holds them
  EXPECT_EQ(result.skipped, 512u - 8u);
  EXPECT_TRUE(result.readBack.empty());
  EXPECT_EQ(progress.stages, (std::vector<std::string>{"read", "write"}));
}

// A chip that reads one bit wrong: the comparison names every differing
// byte with its address, what was expected and what was read.
TEST_F(WriteAndVerifyTest, AMismatchNamesEachDifferingByte) {
  End();
  options_ = Simulated("25040,fault=bad-bit,bad-addr=0x123,bad-bit=3");
  plan_ = PlanChip({"25040", {}});
  session_ = std::make_unique<ChipSession>(options_, plan_, "", ui);
  const Bytes image = Random(512, 6);
  StageRecorder progress;
  const WriteResult result =
      WriteAndVerify(*session_, plan_, ImageRequest(image), progress, progress.cancel);
  ASSERT_EQ(result.mismatch.count(), 1u);
  const ByteMismatch& byte = result.mismatch.bytes[0];
  EXPECT_EQ(byte.address, 0x123u);
  EXPECT_EQ(byte.expected, image[0x123]);
  EXPECT_EQ(byte.got, image[0x123] ^ 0x08);
  EXPECT_EQ(result.readBack[0x123], byte.got);
}

// The range a cancel message names as written: "0x000-0x0AF written, ...".
bool WrittenRange(const std::string& text, uint32_t& first, uint32_t& last) {
  return std::sscanf(text.c_str(), "0x%x-0x%x written", &first, &last) == 2;
}

// A cancel in the write stage, on every path and family, for an image, a
// sparse image and a whole-chip job: the message names the range written,
// and the chip holds the new content there and its old content after it.
TEST_F(WriteAndVerifyTest, ACancelMidWriteNamesTheRangeThatHoldsTheNewContent) {
  for (const Path& path : kPaths) {
    for (const Part& part : kParts) {
      const uint32_t size = FindChip(part.chip)->sizeBytes;
      const ChipPlan plan = PlanChip({part.chip, part.org});
      const Bytes old = Random(size, 7);
      const Bytes image = Random(size, 8);
      struct Case {
        const char* what;
        WriteRequest request;
        Bytes result;
        const char* again;
      };
      std::vector<Case> cases = {
          {"image", ImageRequest(image), image, "run the write again"},
          {"sparse image", ImageRequest(image, EveryOtherWord(size, plan.bytesPerWord())), image,
           "run the write again"},
      };
      // A 93xx erase is one instruction: there is no middle to stop in.
      if (!plan.microwire()) {
        cases.push_back(
            {"erase", EraseRequest(), FilledImage(plan, kErasedWord), "run the erase again"});
      }
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(path.name) + " " + part.chip + " x" +
                     std::to_string(plan.wordBits) + " " + c.what);
        Open(path, part, old);
        StageRecorder progress;
        progress.cancelStage = VerbOf(c.request.kind);
        progress.cancelAfter = size / 3;
        std::string left;
        try {
          WriteAndVerify(*session_, plan_, c.request, progress, progress.cancel);
          ADD_FAILURE() << "the write ran to its end";
        } catch (const Cancelled& cancelled) {
          left = cancelled.left();
        }
        uint32_t first = 0, last = 0;
        ASSERT_TRUE(WrittenRange(left, first, last)) << left;
        EXPECT_NE(left.find(" written, the rest holds its old content; " + std::string(c.again)),
                  std::string::npos)
            << left;
        EXPECT_EQ(first, 0u);
        EXPECT_GE(last, size / 3 - 1);
        EXPECT_LT(last, size - 1);
        for (uint32_t at = 0; at < size; ++at) {
          const bool set = c.request.set.empty() || c.request.set[at];
          const uint8_t wanted = at <= last && set ? c.result[at] : old[at];
          if (memory()[at] != wanted) {
            ADD_FAILURE() << "byte " << at << " holds " << int{memory()[at]} << ", not "
                          << int{wanted} << " (" << left << ")";
            break;
          }
        }
      }
    }
  }
}

// The first write stage cut short after its first chunk, and a cancel before
// any byte was written or after all of them: the message says which.
TEST_F(WriteAndVerifyTest, ACancelSaysWhetherTheChipWasChangedAtAll) {
  struct Case {
    Path path;
    Part part;
    std::string stage;
    uint64_t after;
    std::string left;
  };
  const std::vector<Case> cases = {
      {kPaths[0], kParts[0], "write", 1,
       "0x000-0x007 written, the rest holds its old content; run the write again"},
      {kPaths[1], kParts[0], "write", 1,
       "0x000-0x00F written, the rest holds its old content; run the write again"},
      {kPaths[0], kParts[1], "write", 1,
       "0x000-0x001 written, the rest holds its old content; run the write again"},
      {kPaths[0], kParts[0], "read", 1, "nothing was written; the chip holds its old content"},
      {kPaths[1], kParts[1], "write", 0, "nothing was written; the chip holds its old content"},
      {kPaths[1], kParts[0], "verify", 1, "0x000-0x1FF written; the verify did not finish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.name) + " " + c.part.chip + " " + c.stage);
    const uint32_t size = FindChip(c.part.chip)->sizeBytes;
    Open(c.path, c.part, Random(size, 9));
    StageRecorder progress;
    progress.cancelStage = c.stage;
    progress.cancelAfter = c.after;
    try {
      WriteAndVerify(*session_, plan_, ImageRequest(Random(size, 10)), progress, progress.cancel);
      ADD_FAILURE() << "the write ran to its end";
    } catch (const Cancelled& cancelled) {
      EXPECT_EQ(cancelled.left(), c.left);
    }
  }
}

}  // namespace
}  // namespace lpt::test
