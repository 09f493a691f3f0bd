#include <CLI/CLI.hpp>
#include <memory>

#include "cli/ChipWrite.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/FillValue.h"
#include "cli/GangCommands.h"
#include "cli/SlowerRetry.h"
#include "cli/Summary.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

namespace {

struct FillOptions {
  ChipOptions chip;
  std::string value;
  bool noVerify = false;
  bool retrySlower = false;
};

int run_fill(const FillOptions& options) {
  const ChipPlan plan = PlanChip(options.chip);
  const uint32_t value = ParseFillValue(options.value, plan);
  const std::string valueText = HexText(value, plan.wordBits / 4);
  WriteRequest request = FillRequest(value);
  request.verify = !options.noVerify;
  if (GangChosen(options.chip)) {
    CheckGangOptions(options.retrySlower);
    return GangWrite(options.chip, plan, request,
                     "fill " + ChipLabel(plan) + " with " + valueText + " in every socket",
                     "filled " + ChipLabel(plan) + " with " + valueText +
                         (options.noVerify ? "" : " and verified it"));
  }
  const std::optional<WriteResult> result =
      RunChipWrite(options.chip, plan, "fill " + ChipLabel(plan) + " with " + valueText, request,
                   options.retrySlower);
  if (!result) return kExitVerifyMismatch;
  Say(options.chip, "filled " + ChipLabel(plan) + " with " + valueText +
                        (options.noVerify ? " " : " and verified it ") + TookText() +
                        SkippedText(result->skipped));
  return kExitOk;
}

}  // namespace

void setup_fill(CLI::App& app) {
  auto options = std::make_shared<FillOptions>();
  CLI::App* command = app.add_subcommand(
      "fill", "Write one value to every word (93xx: ERAL then WRAL; 25xx: every byte)");
  AddChipOptions(*command, options->chip);
  AddWriteOptions(*command, options->chip);
  command->add_option("--value", options->value, "The word in hex: 55, 0x55, 0xABCD")->required();
  command->add_flag("--no-verify", options->noVerify, "Do not read the chip back");
  AddRetrySlowerOption(*command, options->retrySlower);
  command->footer(
      "Example:\n"
      "  lpt-eeprom fill -c 93C66 --value 0x0055\n"
      "The value must fit the word: 8 bits for 25xx, 24xx and 93xx --org 8, 16 bits for x16.");
  RunOnParse(*command, [options] { return run_fill(*options); });
}

}  // namespace lpt::cli
