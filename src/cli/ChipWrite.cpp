#include "cli/ChipWrite.h"

#include "cli/CommandRunner.h"
#include "cli/Interrupt.h"
#include "cli/ProgressBar.h"
#include "cli/TerminalUi.h"
#include "session/ChipSession.h"

namespace lpt::cli {

std::optional<WriteResult> RunChipWrite(const ChipOptions& options, const ChipPlan& plan,
                                        const std::string& change, const WriteRequest& request) {
  ChipSession session(options, plan, change, TerminalUi());
  ProgressBar progress("read", plan.length, ShowProgress(options));
  const WriteResult result = WriteAndVerify(session, plan, request, progress, InterruptFlag());
  progress.Finish();
  session.Close();
  for (const std::string& note : result.notes) Say(options, note);
  if (result.mismatch.count() > 0) {
    ReportError(MismatchText(plan, result.mismatch));
    return std::nullopt;
  }
  return result;
}

}  // namespace lpt::cli
