#include "production/Production.h"

#include "hardware/TimeSource.h"
#include "production/CycleParts.h"
#include "production/PatchForm.h"
#include "session/ChipAccess.h"
#include "session/ChipGuard.h"
#include "session/WriteAndVerify.h"

namespace lpt {

namespace {

// Looks at the socket until it holds a chip that answers as the plan's
// part would (chip) or none that does, debounce looks in a row, the socket
// unpowered between the looks; false once cancel is raised.
// Something in the socket that answers otherwise than the part (another
// part, a chip put in the wrong way round) is said once.
bool WaitFor(bool chip, ChipSession& session, const ProductionOptions& options,
             const CancelFlag& cancel, ProductionUi& ui) {
  uint32_t agree = 0;
  std::string said;
  while (agree < options.debouncePolls) {
    if (cancel.Raised()) return false;
    const std::string problem = session.CheckAnswers();
    const bool answers = problem.empty();
    if (chip && !answers && !NothingAnswers(problem) && problem != said) {
      ui.Note("not a chip for this job: " + problem);
      said = problem;
    }
    session.PowerDown();
    agree = answers == chip ? agree + 1 : 0;
    if (agree < options.debouncePolls) Sleep(options.pollMs);
  }
  return !cancel.Raised();
}

}  // namespace

Tally RunProduction(const Job& job, ChipSession& session, const ChipPlan& plan,
                    const std::vector<uint8_t>& image, const std::vector<bool>& set,
                    JobRecord& record, const ProductionOptions& options, ProductionUi& ui,
                    const CancelFlag& cancel) {
  Tally tally;
  const std::vector<bool> fieldSet = SetWithFields(job, set);
  const std::string part(plan.chip.name);
  for (uint64_t count = 1;; ++count) {
    if (options.count && count > *options.count) {
      tally.end = Plural(*options.count, "chip") + ", as asked";
      break;
    }
    if (record.Counts().free() == 0) {
      tally.end = "the pool is used up";
      break;
    }
    ui.Waiting("waiting for a " + part + " in the socket");
    if (!WaitFor(true, session, options, cancel, ui)) {
      tally.end = "stopped while waiting for a chip";
      break;
    }
    ui.Step(CycleStep::ChipFound, count);
    // The check every command that changes a chip makes first: that it is
    // no smaller part whose memory wraps (a marker written and restored).
    // Such a chip gets no value and is waited out.
    const std::string smaller = session.CheckAnswers(true);
    session.PowerDown();
    if (!smaller.empty()) {
      ui.Note("not a chip for this job: " + smaller);
      ui.Waiting("take the chip out");
      if (!WaitFor(false, session, options, cancel, ui)) {
        tally.end = "stopped while waiting for the chip to be taken out";
        break;
      }
      --count;
      continue;
    }
    const std::optional<uint64_t> index = record.Reserve();
    if (!index) {
      tally.end = "the pool is used up (by another station)";
      break;
    }
    ui.Step(CycleStep::Reserved, count);

    ChipOutcome chip;
    chip.count = count;
    chip.index = *index;
    chip.values = ValuesText(job, *index);
    std::vector<uint8_t> bytes = image;
    PatchImage(job, *index, bytes);
    const uint32_t startMs = CurrentTime().TickCount();
    WriteResult result;
    try {
      session.PowerUp();
      result = WriteAndVerify(session, plan, ImageRequest(bytes, fieldSet), ui.Progress(), cancel);
      session.PowerDown();
    } catch (const std::exception& error) {
      // The chip may hold the value, or part of it: it goes to no other.
      try {
        session.PowerDown();
      } catch (...) {
      }
      const bool interrupted = dynamic_cast<const Cancelled*>(&error) != nullptr;
      record.Finish(*index, "",
                    interrupted ? "interrupted" : std::string("failed: ") + error.what(),
                    ValueState::Voided);
      // Not the write's own advice to run it again: this chip's value is
      // gone, and the next run gives it a new one.
      if (interrupted) {
        throw Cancelled("chip " + std::to_string(count) + " (" + chip.values +
                        ") was cut short and its value is void; program it again in the next run");
      }
      throw;
    }
    ui.Step(CycleStep::Written, count);
    chip.verified = result.mismatch.count() == 0;
    chip.outcome = chip.verified ? "verified" : MismatchText(plan, result.mismatch);
    const ValueState state = ValueStateAfter(job, chip.verified);
    record.Finish(*index, Crc32Text(bytes), chip.outcome, state);
    if (!chip.verified) chip.outcome += FailedValueText(state);
    chip.seconds = (CurrentTime().TickCount() - startMs) / 1000.0;
    ui.Step(CycleStep::Recorded, count);
    ui.ChipDone(chip);
    (chip.verified ? tally.verified : tally.failed) += 1;

    ui.Waiting("take the chip out");
    if (!WaitFor(false, session, options, cancel, ui)) {
      tally.end = "stopped while waiting for the chip to be taken out";
      break;
    }
    ui.Step(CycleStep::Removed, count);
  }
  return tally;
}

}  // namespace lpt
