// A production run on a gang board: up to one chip per socket in each
// cycle, each with its own value, written and verified together.
#include <algorithm>
#include <map>

#include "hardware/TimeSource.h"
#include "production/CycleParts.h"
#include "production/PatchForm.h"
#include "production/Production.h"
#include "session/ChipGuard.h"
#include "session/WriteAndVerify.h"

namespace lpt {

namespace {

uint8_t Bit(std::size_t socket) {
  return static_cast<uint8_t>(1u << socket);
}

std::string SocketText(std::size_t socket) {
  return "socket " + std::to_string(socket + 1);
}

// A socket that holds something other than the part, or a chip that
// stays busy: the check failed it (an empty one it leaves out).
bool HoldsOther(const SocketResult& socket) {
  return socket.outcome == SocketOutcome::Failed;
}

// Looks at every socket until the board is ready, the sockets unpowered
// between the looks: with chips, until some socket holds a chip that
// answers as the plan's part would and either every socket does or the
// ones that do have stayed the same for settleMs; without, until none
// does; debounce looks in a row either way. The sockets holding chips,
// or nullopt once cancel is raised. A socket that holds something else is
// said once per change.
std::optional<uint8_t> WaitForBoard(bool chips, GangSession& gang, const ProductionOptions& options,
                                    const CancelFlag& cancel, ProductionUi& ui) {
  const uint8_t every = static_cast<uint8_t>((1u << gang.sockets()) - 1);
  const uint32_t settlePolls =
      std::max(options.debouncePolls, options.gangSettleMs / std::max(options.pollMs, 1u));
  std::map<std::size_t, std::string> said;
  std::optional<uint8_t> last;
  uint32_t same = 0;
  for (;;) {
    if (cancel.Raised()) return std::nullopt;
    gang.CheckAgain(false);
    const uint8_t holding = gang.inUse();
    if (chips) {
      for (const SocketResult& socket : gang.checked()) {
        const bool other = HoldsOther(socket);
        std::string& before = said[socket.socket];
        if (other && socket.problem != before) {
          ui.Note(SocketText(socket.socket - 1) + ": not a chip for this job: " + socket.problem);
        }
        before = other ? socket.problem : std::string();
      }
    }
    gang.PowerDown();
    same = last == holding ? same + 1 : 1;
    last = holding;
    const bool ready = chips ? holding != 0 && same >= options.debouncePolls &&
                                   (holding == every || same >= settlePolls)
                             : holding == 0 && same >= options.debouncePolls;
    if (ready) return cancel.Raised() ? std::nullopt : std::optional<uint8_t>(holding);
    Sleep(options.pollMs);
  }
}

// One chip of a cycle: its socket and its value.
struct Placed {
  std::size_t socket = 0;  // from 0
  uint64_t index = 0;
  uint64_t count = 0;
  std::vector<uint8_t> bytes;
};

}  // namespace

Tally RunGangProduction(const Job& job, GangSession& gang, const ChipPlan& plan,
                        const std::vector<uint8_t>& image, const std::vector<bool>& set,
                        JobRecord& record, const ProductionOptions& options, ProductionUi& ui,
                        const CancelFlag& cancel) {
  Tally tally;
  const std::vector<bool> fieldSet = SetWithFields(job, set);
  const std::string part(plan.chip.name);
  uint64_t done = 0;  // chips given a value so far
  for (;;) {
    if (options.count && done >= *options.count) {
      tally.end = Plural(*options.count, "chip") + ", as asked";
      break;
    }
    if (record.Counts().free() == 0) {
      tally.end = "the pool is used up";
      break;
    }
    ui.Waiting("waiting for " + part + " chips in the gang board's sockets");
    if (!WaitForBoard(true, gang, options, cancel, ui)) {
      tally.end = "stopped while waiting for chips";
      break;
    }
    ui.Step(CycleStep::ChipFound, done + 1);
    // The check every command that changes a chip makes first: a smaller
    // part whose memory wraps gets no value.
    gang.CheckAgain(true);
    gang.PowerDown();
    for (const SocketResult& socket : gang.checked()) {
      if (HoldsOther(socket)) {
        ui.Note(SocketText(socket.socket - 1) + ": not a chip for this job: " + socket.problem);
      }
    }

    // A value for each chip in socket order, as far as the count and the
    // pool go.
    std::vector<Placed> placed;
    bool poolEnded = false;
    for (std::size_t n = 0; n < gang.sockets(); ++n) {
      if ((gang.inUse() & Bit(n)) == 0) continue;
      if (options.count && done >= *options.count) {
        const std::string why = "not written: " + Plural(*options.count, "chip") + ", as asked";
        gang.LeaveOut(Bit(n), why);
        ui.Note(SocketText(n) + ": " + why);
        continue;
      }
      const std::optional<uint64_t> index = poolEnded ? std::nullopt : record.Reserve();
      if (!index) {
        poolEnded = true;
        gang.LeaveOut(Bit(n), "not written: no value is left in the pool");
        ui.Note(SocketText(n) + ": not written: no value is left in the pool");
        continue;
      }
      Placed chip{n, *index, ++done, image};
      PatchImage(job, *index, chip.bytes);
      placed.push_back(std::move(chip));
    }
    if (!placed.empty()) {
      ui.Step(CycleStep::Reserved, placed.front().count);
      std::vector<WriteRequest> requests(gang.sockets(), ImageRequest(image, fieldSet));
      for (const Placed& chip : placed) requests[chip.socket] = ImageRequest(chip.bytes, fieldSet);
      const uint32_t startMs = CurrentTime().TickCount();
      std::vector<SocketResult> results;
      try {
        gang.PowerUp();
        results = gang.Write(requests, ui.Progress(), cancel);
        gang.PowerDown();
      } catch (const std::exception& error) {
        // Each chip may hold its value, or part of it: none goes to another.
        try {
          gang.PowerDown();
        } catch (...) {
        }
        const bool interrupted = dynamic_cast<const Cancelled*>(&error) != nullptr;
        std::string chips;
        for (const Placed& chip : placed) {
          record.Finish(chip.index, "",
                        interrupted ? "interrupted" : std::string("failed: ") + error.what(),
                        ValueState::Voided, chip.socket + 1);
          chips += (chips.empty() ? "" : ", ") + std::to_string(chip.count) + " (" +
                   ValuesText(job, chip.index) + ")";
        }
        if (interrupted) {
          throw Cancelled(std::string(placed.size() == 1 ? "chip " : "chips ") + chips +
                          (placed.size() == 1 ? " was" : " were") +
                          " cut short and their values are void; program them again in the "
                          "next run");
        }
        throw;
      }
      const double seconds = (CurrentTime().TickCount() - startMs) / 1000.0;
      ui.Step(CycleStep::Written, placed.front().count);
      for (const Placed& chip : placed) {
        const SocketResult& result = results.at(chip.socket);
        ChipOutcome outcome;
        outcome.count = chip.count;
        outcome.index = chip.index;
        outcome.socket = chip.socket + 1;
        outcome.values = ValuesText(job, chip.index);
        outcome.verified = result.outcome == SocketOutcome::Done;
        outcome.outcome = outcome.verified ? "verified" : result.problem;
        const ValueState state = ValueStateAfter(job, outcome.verified);
        record.Finish(chip.index, Crc32Text(chip.bytes), outcome.outcome, state, outcome.socket);
        if (!outcome.verified) outcome.outcome += FailedValueText(state);
        outcome.seconds = seconds;
        ui.ChipDone(outcome);
        (outcome.verified ? tally.verified : tally.failed) += 1;
      }
      ui.Step(CycleStep::Recorded, placed.back().count);
    }

    ui.Waiting("take the chips out");
    if (!WaitForBoard(false, gang, options, cancel, ui)) {
      tally.end = "stopped while waiting for the chips to be taken out";
      break;
    }
    if (!placed.empty()) ui.Step(CycleStep::Removed, placed.back().count);
  }
  return tally;
}

}  // namespace lpt
