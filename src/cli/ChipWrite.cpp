/*
 * Runs one write on the chip, verifies it where asked, and repeats the whole run at a slower clock
 * when a mismatch is found and retries are on. Each attempt opens its own session and closes it
 * before anything is said. The lambda steers RunRetryingSlower through its return value: a text
 * asks for another attempt, none ends the retries.
 */
#include "cli/ChipWrite.h"

#include "cli/CommandRunner.h"
#include "cli/Interrupt.h"
#include "cli/ProgressBar.h"
#include "cli/SlowerRetry.h"
#include "cli/TerminalUi.h"
#include "session/ChipSession.h"
#include "support/RunErrors.h"

namespace lpt::cli {

std::optional<WriteResult> RunChipWrite(const ChipOptions& options, const ChipPlan& plan,
                                        const std::string& change, const WriteRequest& request,
                                        bool retrySlower) {
  CheckRetrySlower(options, retrySlower);
  if (retrySlower && !request.verify) {
    throw UsageError("--retry-slower runs again when the verify fails; --no-verify leaves none");
  }
  std::optional<WriteResult> result;
  const uint32_t clockUs = RunRetryingSlower(
      options, retrySlower,
      [&](const ChipOptions& attempt, bool last) -> std::optional<std::string> {
        ChipSession session(attempt, plan, change, TerminalUi());
        ProgressBar progress("read", plan.length, ShowProgress(attempt));
        WriteResult run = WriteAndVerify(session, plan, request, progress, InterruptFlag());
        progress.Finish();
        session.Close();
        for (const std::string& note : run.notes) Say(attempt, note);
        if (run.mismatch.count() == 0) {
          result = std::move(run);
          return std::nullopt;
        }
        // On the last attempt the mismatch is printed here and result stays empty, which tells the
        // caller of the failure.
        if (!last) return MismatchText(plan, run.mismatch);
        ReportError(MismatchText(plan, run.mismatch));
        return std::nullopt;
      });
  // Said only when a slower attempt passed: the clock that worked then differs from the one asked
  // for.
  if (result && clockUs != options.access.clockUs) {
    Say(options, "verified at " + ClockText(clockUs) + " (use " + ClockText(clockUs) +
                     " on this socket: faster clocks read it wrong)");
  }
  return result;
}

}  // namespace lpt::cli
