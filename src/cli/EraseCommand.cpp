#include <CLI/CLI.hpp>
#include <memory>

#include "cli/ChipWrite.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/GangCommands.h"
#include "cli/SlowerRetry.h"
#include "cli/Summary.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

namespace {

struct EraseOptions {
  ChipOptions chip;
  bool noVerify = false;
  bool retrySlower = false;
};

int run_erase(const EraseOptions& options) {
  const ChipPlan plan = PlanChip(options.chip);
  WriteRequest request = EraseRequest();
  request.verify = !options.noVerify;
  if (GangChosen(options.chip)) {
    CheckGangOptions(options.retrySlower);
    return GangWrite(
        options.chip, plan, request, "erase " + ChipLabel(plan) + " in every socket",
        std::string(options.noVerify ? "erased " : "erased and verified ") + ChipLabel(plan));
  }
  const std::optional<WriteResult> result =
      RunChipWrite(options.chip, plan, "erase " + ChipLabel(plan), request, options.retrySlower);
  if (!result) return kExitVerifyMismatch;
  Say(options.chip, "erased " + ChipLabel(plan) + (options.noVerify ? " " : " and verified it ") +
                        TookText() + SkippedText(result->skipped));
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
  AddRetrySlowerOption(*command, options->retrySlower);
  command->footer(
      "Example:\n"
      "  lpt-eeprom erase -c 93C66\n"
      "Exit code 1 when a byte does not read back as 0xFF.");
  RunOnParse(*command, [options] { return run_erase(*options); });
}

}  // namespace lpt::cli
