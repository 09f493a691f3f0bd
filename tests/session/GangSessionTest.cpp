// The gang board in virtual time: four sockets on one port, each chip with
// its own image and faults. What every chip model ends up holding, each
// socket's outcome, the decoded trace of each socket (shared transfers,
// each chip's own polls) and every chip's timing.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "chips/Catalogue.h"
#include "program/ExitCodes.h"
#include "session/ChipAccess.h"
#include "session/GangSession.h"
#include "sim/Decoder.h"
#include "sim/SimConfig.h"
#include "sim/TimingLog.h"
#include "support/Checksums.h"

namespace lpt::test {
namespace {

using Bytes = std::vector<uint8_t>;

class Stages : public StageProgress {
 public:
  void Begin(const std::string& stage, uint64_t) override { stages.push_back(stage); }
  void Advance(uint64_t) override {}
  std::vector<std::string> stages;
  CancelFlag cancel;
};

struct Part {
  const char* chip;
  int wordBits;
};
const Part kParts[] = {{"25040", 8}, {"93C66", 16}, {"93C46", 8}};

class GangSessionTest : public SessionTest {
 protected:
  // sim: the keys after the chip ("image2=...,fault3=never-ready").
  void Open(const Part& part, const std::string& keys = "", bool skipEmpty = false,
            const std::string& change = "write") {
    End();
    options_ = Simulated(std::string(part.chip) + (keys.empty() ? "" : "," + keys));
    options_.adapter = "gang";
    options_.access.timing = TimingProfile::Fast;
    plan_ = PlanChip({part.chip, part.wordBits == 8 && part.chip[0] == '9' ? std::optional<int>(8)
                                                                           : std::nullopt});
    gang_ = std::make_unique<GangSession>(options_, plan_, change, ui, GangOptions{skipEmpty});
    // The operation's own trace, after the checks of every socket.
    sim::Trace& trace = sim().socket().trace();
    trace.Clear();
    trace.enabled = true;
  }
  void TearDown() override {
    End();
    SessionTest::TearDown();
  }
  // Every chip saw every datasheet timing.
  void End() {
    if (gang_) gang_->Close();
    gang_.reset();
    if (SimPort* port = ActiveSimPort()) {
      for (std::size_t n = 0; n < port->sockets(); ++n) {
        if (sim::TimingLog* log = port->timingAt(n)) {
          EXPECT_TRUE(log->empty()) << "socket " << n + 1 << ": " << log->Summary();
          log->Clear();
        }
      }
    }
  }
  Bytes& chipMemory(std::size_t socket) { return sim().socket().chipAt(socket)->Memory(); }
  uint32_t size() const { return plan_.chip.sizeBytes; }

  SessionOptions options_;
  ChipPlan plan_;
  std::unique_ptr<GangSession> gang_;
};

// The frames of the write's programming instructions and the polls, each
// with the sockets that took it.
struct Frames {
  std::vector<uint8_t> writes;  // sockets of each WRITE
  // Each socket's polls that found its chip busy: 25xx RDSR frames with
  // the busy bit, 93xx ready-poll samples that read low.
  std::vector<int> busy = {0, 0, 0, 0};
};

Frames WriteFrames(const sim::Trace& trace, const ChipPlan& plan) {
  Frames frames;
  if (!plan.microwire()) {
    for (const auto& gang : sim::DecodeGangSpi(trace)) {
      for (std::size_t n = 0; n < gang.frames.size(); ++n) {
        if ((gang.sockets & (1u << n)) == 0) continue;
        const std::string name = sim::DescribeSpi(gang.frames[n], 1, true).name;
        if (name == "WRITE" && n == static_cast<std::size_t>(std::countr_zero(gang.sockets))) {
          frames.writes.push_back(gang.sockets);
        }
        if (name == "RDSR" && !gang.frames[n].miso.empty() && (gang.frames[n].miso[0] & 1) != 0) {
          ++frames.busy[n];
        }
      }
    }
    return frames;
  }
  const int addressBits = GeometryFor(plan.chip, plan.wordBits).addressBits;
  for (const auto& gang : sim::DecodeGangMicrowire(trace)) {
    const std::size_t lowest = static_cast<std::size_t>(std::countr_zero(gang.sockets));
    const sim::MicrowireFrame& frame = gang.frames[lowest];
    if (!frame.started) {
      // Select high with no start bit: the ready poll.
      for (std::size_t n = 0; n < gang.frames.size(); ++n) {
        for (bool ready : gang.frames[n].reads) frames.busy[n] += ready ? 0 : 1;
      }
      continue;
    }
    if (sim::DescribeMicrowire(frame, addressBits, plan.wordBits).name == "WRITE") {
      frames.writes.push_back(gang.sockets);
    }
  }
  return frames;
}

int Popcount(uint8_t bits) {
  return std::popcount(bits);
}

// Four chips, one image: every chip holds it, every socket verified with
// the image's CRC-32, and each page (word) went to all four in one
// transfer. Then four images: each chip its own, a transfer per chip.
TEST_F(GangSessionTest, FourChipsTakeOneImageTogetherAndFourImagesOneChipAtATime) {
  for (const Part& part : kParts) {
    SCOPED_TRACE(part.chip);
    Open(part);
    const Bytes image = Random(size(), 7);
    Stages progress;
    std::vector<SocketResult> results =
        gang_->Write({ImageRequest(image)}, progress, progress.cancel);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(progress.stages, (std::vector<std::string>{"read", "write", "verify"}));
    for (std::size_t n = 0; n < 4; ++n) {
      EXPECT_EQ(chipMemory(n), image) << "socket " << n + 1;
      EXPECT_EQ(results[n].outcome, SocketOutcome::Done);
      EXPECT_EQ(results[n].crc32, Crc32(image));
      EXPECT_EQ(results[n].written, size());
    }
    Frames frames = WriteFrames(sim().socket().trace(), plan_);
    const uint32_t transfers =
        size() / (plan_.microwire() ? plan_.bytesPerWord() : plan_.chip.pageBytes);
    ASSERT_EQ(frames.writes.size(), transfers);
    for (uint8_t sockets : frames.writes) EXPECT_EQ(sockets, 0x0F);
    EXPECT_EQ(WorstExitCode(results), kExitOk);

    sim().socket().trace().Clear();
    std::vector<WriteRequest> own;
    // Every byte differs between any two chips.
    for (uint8_t n = 0; n < 4; ++n) {
      Bytes bytes = image;
      for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(byte ^ (0x11 * (n + 1)));
      own.push_back(ImageRequest(bytes));
    }
    results = gang_->Write(own, progress, progress.cancel);
    for (std::size_t n = 0; n < 4; ++n) {
      EXPECT_EQ(chipMemory(n), own[n].bytes) << "socket " << n + 1;
      EXPECT_EQ(results[n].outcome, SocketOutcome::Done);
    }
    frames = WriteFrames(sim().socket().trace(), plan_);
    for (uint8_t sockets : frames.writes) EXPECT_EQ(Popcount(sockets), 1);
  }
}

// A serial number in one page: that page goes to each chip on its own, the
// rest to all four together; a chip that already holds the image is
// skipped; the chips' cycles differ, and each chip's own poll shows it:
// the fastest is polled least, the next page waits for the slowest.
TEST_F(GangSessionTest, ASerialPageGoesChipByChipAndEachChipIsPolledOnItsOwn) {
  for (const Part& part : kParts) {
    SCOPED_TRACE(part.chip);
    Open(part, "twc-actual-us1=1500,twc-actual-us2=2500,twc-actual-us3=4000");
    const Bytes image = Random(size(), 8);
    const uint32_t serialAt = 0x40;
    std::vector<WriteRequest> requests;
    for (uint8_t n = 0; n < 4; ++n) {
      Bytes own = image;
      own[serialAt] = static_cast<uint8_t>(0x10 + n);
      requests.push_back(ImageRequest(own));
    }
    chipMemory(3) = requests[3].bytes;  // socket 4 holds its content already
    Stages progress;
    const std::vector<SocketResult> results = gang_->Write(requests, progress, progress.cancel);
    for (std::size_t n = 0; n < 4; ++n) {
      EXPECT_EQ(chipMemory(n), requests[n].bytes) << "socket " << n + 1;
      EXPECT_EQ(results[n].outcome, SocketOutcome::Done);
    }
    EXPECT_EQ(results[3].written, 0u);
    EXPECT_EQ(results[3].skipped, size());
    const Frames frames = WriteFrames(sim().socket().trace(), plan_);
    int alone = 0;
    for (uint8_t sockets : frames.writes) {
      EXPECT_EQ(sockets & 0x08, 0) << "socket 4 needed nothing";
      if (Popcount(sockets) == 1)
        ++alone;
      else
        EXPECT_EQ(sockets, 0x07);
    }
    EXPECT_EQ(alone, 3);  // the serial's page (word), once per chip
    EXPECT_EQ(frames.busy[3], 0);
    EXPECT_GT(frames.busy[0], 0);
    EXPECT_LT(frames.busy[0], frames.busy[1]);
    EXPECT_LT(frames.busy[1], frames.busy[2]);
  }
}

// A faulty chip is named by its socket and the others finish: writes
// ignored and a bad bit fail the verify (exit code 1), a chip that never
// shows ready is refused by the check before the command.
TEST_F(GangSessionTest, AFaultyChipFailsOnItsOwnAndTheOthersFinish) {
  struct Case {
    const char* keys;
    int exitCode;
  };
  const Case cases[] = {{"fault3=writes-ignored", kExitVerifyMismatch},
                        {"fault3=bad-bit,bad-addr3=0x21,bad-bit3=2", kExitVerifyMismatch}};
  for (const Part& part : kParts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(part.chip) + " " + c.keys);
      Open(part, c.keys);
      const Bytes image = Random(size(), 9);
      Stages progress;
      const std::vector<SocketResult> results =
          gang_->Write({ImageRequest(image)}, progress, progress.cancel);
      for (std::size_t n : {0u, 1u, 3u}) {
        EXPECT_EQ(chipMemory(n), image);
        EXPECT_EQ(results[n].outcome, SocketOutcome::Done);
      }
      EXPECT_EQ(results[2].outcome, SocketOutcome::Failed);
      EXPECT_NE(results[2].problem.find("verify failed"), std::string::npos) << results[2].problem;
      EXPECT_EQ(WorstExitCode(results), c.exitCode);
    }
    SCOPED_TRACE(std::string(part.chip) + " never ready");
    // The check before the command finds it where it writes a marker (not
    // on the smallest part), else the first write does; either way it sits
    // the rest out.
    Open(part, "fault2=never-ready");
    const Bytes image = Random(size(), 11);
    Stages progress;
    const std::vector<SocketResult> results =
        gang_->Write({ImageRequest(image)}, progress, progress.cancel);
    for (std::size_t n : {0u, 2u, 3u}) EXPECT_EQ(chipMemory(n), image);
    EXPECT_EQ(results[1].outcome, SocketOutcome::Failed);
    EXPECT_NE(results[1].problem.find("busy"), std::string::npos) << results[1].problem;
    EXPECT_EQ(WorstExitCode(results), kExitChipCheck);
  }
}

// An empty socket is named by its number: refused unless it is to be left
// out; left out, the others are written and it stays out of the results.
TEST_F(GangSessionTest, AnEmptySocketIsRefusedOrLeftOut) {
  for (const Part& part : kParts) {
    SCOPED_TRACE(part.chip);
    try {
      Open(part, "empty=2");
      FAIL() << "an empty socket was taken";
    } catch (const ChipNotAnswering& refused) {
      EXPECT_EQ(std::string(refused.what()).rfind("socket 2 holds no chip", 0), 0u)
          << refused.what();
    }
    End();
    Open(part, "empty=2,empty=4", true);
    EXPECT_EQ(gang_->inUse(), 0x05);
    const Bytes image = Random(size(), 10);
    Stages progress;
    const std::vector<SocketResult> results =
        gang_->Write({ImageRequest(image)}, progress, progress.cancel);
    EXPECT_EQ(chipMemory(0), image);
    EXPECT_EQ(chipMemory(2), image);
    EXPECT_EQ(results[1].outcome, SocketOutcome::LeftOut);
    EXPECT_EQ(results[3].outcome, SocketOutcome::LeftOut);
    EXPECT_EQ(WorstExitCode(results), kExitOk);
    for (uint8_t sockets : WriteFrames(sim().socket().trace(), plan_).writes) {
      EXPECT_EQ(sockets, 0x05);
    }
  }
}

// Between batches the check runs again and refuses nothing: a socket
// emptied is left out, a wrong part fails, a chip put back is in use again.
TEST_F(GangSessionTest, TheCheckRunsAgainForTheNextBatch) {
  const Part& part = kParts[0];
  Open(part);
  gang_->PowerDown();
  sim().socket().InsertAt(1, nullptr);
  std::vector<SocketResult> checked = gang_->CheckAgain(true);
  EXPECT_EQ(gang_->inUse(), 0x0D);
  EXPECT_EQ(checked[1].outcome, SocketOutcome::LeftOut);
  const Bytes image = Random(size(), 12);
  Stages progress;
  std::vector<SocketResult> results =
      gang_->Write({ImageRequest(image)}, progress, progress.cancel);
  EXPECT_EQ(results[1].outcome, SocketOutcome::LeftOut);
  for (std::size_t n : {0u, 2u, 3u}) EXPECT_EQ(chipMemory(n), image);
  EXPECT_EQ(WorstExitCode(results), kExitOk);

  gang_->PowerDown();
  sim::SimConfig other = sim::ParseSimConfig("93c66,time=virtual");
  sim().socket().InsertAt(1, sim::MakeChip(other));
  checked = gang_->CheckAgain(true);
  EXPECT_EQ(checked[1].outcome, SocketOutcome::Failed);
  EXPECT_EQ(gang_->inUse(), 0x0D);
  gang_->PowerDown();
  sim().socket().InsertAt(1, sim::MakeChip(sim::ParseSimConfig("25040,time=virtual")));
  checked = gang_->CheckAgain(true);
  EXPECT_EQ(gang_->inUse(), 0x0F);
}

// One read gives every chip's content; the verify of four costs the clock
// of one: a single READ frame per chunk, shared by every socket.
TEST_F(GangSessionTest, OneReadGivesEveryChipItsOwnDump) {
  for (const Part& part : kParts) {
    SCOPED_TRACE(part.chip);
    Open(part, "", false, "");
    std::vector<Bytes> own;
    for (uint32_t n = 0; n < 4; ++n) {
      own.push_back(Random(size(), 30 + n));
      chipMemory(n) = own.back();
    }
    Stages progress;
    const std::vector<SocketResult> results = gang_->Read(progress, progress.cancel);
    for (std::size_t n = 0; n < 4; ++n) {
      EXPECT_EQ(results[n].bytes, own[n]);
      EXPECT_EQ(results[n].crc32, Crc32(own[n]));
    }
    const sim::Trace& trace = sim().socket().trace();
    if (plan_.microwire()) {
      for (const auto& frame : sim::DecodeGangMicrowire(trace)) EXPECT_EQ(frame.sockets, 0x0F);
    } else {
      for (const auto& frame : sim::DecodeGangSpi(trace)) EXPECT_EQ(frame.sockets, 0x0F);
    }
    own[1][5] ^= 0x01;
    const std::vector<SocketResult> verified = gang_->Verify(own, {}, progress, progress.cancel);
    EXPECT_EQ(verified[0].outcome, SocketOutcome::Done);
    EXPECT_EQ(verified[1].outcome, SocketOutcome::Failed);
    EXPECT_EQ(verified[1].mismatch.count(), 1u);
  }
}

// Erase and fill reach every chip; a 93xx takes one ERAL (and WRAL) for all.
TEST_F(GangSessionTest, EraseAndFillReachEveryChip) {
  for (const Part& part : kParts) {
    SCOPED_TRACE(part.chip);
    Open(part);
    for (std::size_t n = 0; n < 4; ++n) chipMemory(n) = Random(size(), 40 + n);
    Stages progress;
    const uint32_t value = plan_.wordBits == 16 ? 0x1234 : 0x5A;
    std::vector<SocketResult> results =
        gang_->Write({FillRequest(value)}, progress, progress.cancel);
    for (std::size_t n = 0; n < 4; ++n) {
      EXPECT_EQ(chipMemory(n), FilledImage(plan_, value));
      EXPECT_EQ(results[n].outcome, SocketOutcome::Done);
    }
    results = gang_->Write({EraseRequest()}, progress, progress.cancel);
    for (std::size_t n = 0; n < 4; ++n) EXPECT_EQ(chipMemory(n), Bytes(size(), 0xFF));
  }
}

// The operation's bus trace (the workbench's Bus pane) begins after every
// socket's check: a read shows its READ frames alone, shared by all four.
TEST_F(GangSessionTest, TheBusTraceHoldsTheOperationAfterTheChecks) {
  BusTrace bus;
  bus.record = true;
  options_ = Simulated("25040");
  options_.adapter = "gang";
  options_.bus = &bus;
  options_.access.timing = TimingProfile::Fast;
  plan_ = PlanChip({"25040", {}});
  {
    GangSession gang(options_, plan_, "write", ui);
    Stages progress;
    gang.Read(progress, progress.cancel);
    gang.Close();
  }
  // The power-down's rest levels select a 25xx with no clock: no frame.
  std::vector<sim::GangFrame<sim::SpiFrame>> frames;
  for (const auto& frame : sim::DecodeGangSpi(bus.trace)) {
    if (frame.frames[0].bits > 0) frames.push_back(frame);
  }
  ASSERT_EQ(frames.size(), 2u);  // 512 bytes in two READs of 256
  for (const auto& frame : frames) {
    EXPECT_EQ(frame.sockets, 0x0F);
    EXPECT_EQ(sim::DescribeSpi(frame.frames[0], 1, true).name, "READ");
  }
}

// The 24-series cannot share the board, and a single-chip session refuses it.
TEST_F(GangSessionTest, TheTwoWireChipsAndSingleChipSessionsAreRefused) {
  SessionOptions options = Simulated("24c02");
  options.adapter = "gang";
  EXPECT_THROW(GangSession(options, PlanChip({"24C02", {}}), "", ui), UsageError);
  options = Simulated("25040");
  options.adapter = "gang";
  EXPECT_THROW(ChipSession(options, PlanChip({"25040", {}}), "", ui), UsageError);
}

}  // namespace
}  // namespace lpt::test
