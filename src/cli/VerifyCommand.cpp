#include <CLI/CLI.hpp>
#include <memory>

#include "cli/ChipAccess.h"
#include "cli/ChipSession.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/ImageFile.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

namespace {

struct VerifyOptions {
  ChipOptions chip;
  ImageOptions image;
  std::string input;
};

int run_verify(const VerifyOptions& options) {
  ChipPlan plan = PlanChip(options.chip);
  PlanRange(plan, options.image);
  const std::vector<uint8_t> expected = LoadImage(options.input, options.image, plan);

  ChipSession session(options.chip, plan, "");
  Progress progress("verify", plan.length, ShowProgress(options.chip));
  const Mismatch mismatch = VerifyChip(plan, expected, progress);
  progress.Finish();
  session.Close();

  if (mismatch.count > 0) {
    ReportError(MismatchText(plan, mismatch));
    return kExitVerifyMismatch;
  }
  Say(options.chip, ChipLabel(plan) + " matches " + options.input + " (" +
                        std::to_string(plan.length) + " bytes)");
  return kExitOk;
}

}  // namespace

void setup_verify(CLI::App& app) {
  auto options = std::make_shared<VerifyOptions>();
  CLI::App* command = app.add_subcommand("verify", "Compare the chip with a file");
  AddChipOptions(*command, options->chip);
  AddImageOptions(*command, options->image, true);
  command->add_option("-i,--input", options->input, "The image file to compare with")->required();
  command->footer(
      "Example:\n"
      "  lpt-eeprom verify -c 25040 -i chip.bin\n"
      "Exit code 1 when they differ, with the first differing address.");
  RunOnParse(*command, [options] { return run_verify(*options); });
}

}  // namespace lpt::cli
