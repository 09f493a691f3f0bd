#include <CLI/CLI.hpp>
#include <memory>

#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/ProgressBar.h"
#include "cli/Summary.h"
#include "cli/TerminalUi.h"
#include "program/ExitCodes.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"

namespace lpt::cli {

namespace {

constexpr uint32_t kErasedWord = 0xFFFF;

struct EraseOptions {
  ChipOptions chip;
  bool noVerify = false;
};

int run_erase(const EraseOptions& options) {
  const ChipPlan plan = PlanChip(options.chip);
  ChipSession session(options.chip, plan, "erase " + ChipLabel(plan), TerminalUi());
  ProgressBar progress("read", plan.length, ShowProgress(options.chip));
  const WriteJob job = PrepareErase(session, plan, progress, InterruptFlag());
  progress.Restart("erase", job.bytesToWrite);
  RunWrite(session, job, progress, InterruptFlag());
  Mismatch mismatch;
  if (!options.noVerify) {
    progress.Restart("verify", plan.length);
    mismatch = Compare(plan, FilledImage(plan, kErasedWord),
                       ReadBack(session, job, progress, InterruptFlag()));
  }
  progress.Finish();
  session.Close();

  if (mismatch.count > 0) {
    ReportError(MismatchText(plan, mismatch));
    return kExitVerifyMismatch;
  }
  Say(options.chip,
      "erased " + ChipLabel(plan) + (options.noVerify ? "" : " (verified)") + SkippedText(job));
  return kExitOk;
}

}  // namespace

void setup_erase(CLI::App& app) {
  auto options = std::make_shared<EraseOptions>();
  CLI::App* command =
      app.add_subcommand("erase", "Erase the whole chip (93xx: ERAL; 25xx: every byte 0xFF)");
  AddChipOptions(*command, options->chip);
  AddWriteOptions(*command, options->chip);
  command->add_flag("--no-verify", options->noVerify, "Do not read the chip back");
  command->footer(
      "Example:\n"
      "  lpt-eeprom erase -c 93C66\n"
      "Exit code 1 when a byte does not read back as 0xFF.");
  RunOnParse(*command, [options] { return run_erase(*options); });
}

}  // namespace lpt::cli
