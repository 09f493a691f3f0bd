#include <CLI/CLI.hpp>
#include <chrono>
#include <memory>

#include "cli/ChipAccess.h"
#include "cli/ChipSession.h"
#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/ImageFile.h"
#include "program/ExitCodes.h"

namespace lpt::cli {

namespace {

struct WriteOptions {
  ChipOptions chip;
  ImageOptions image;
  std::string input;
  bool noVerify = false;
};

int run_write(const WriteOptions& options) {
  ChipPlan plan = PlanChip(options.chip);
  PlanRange(plan, options.image);
  const std::vector<uint8_t> bytes = LoadImage(options.input, options.image, plan);

  ChipSession session(options.chip, plan,
                      "write " + std::to_string(plan.length) + " bytes to " + ChipLabel(plan));
  const auto start = std::chrono::steady_clock::now();
  Progress progress("write", plan.length, ShowProgress(options.chip));
  WriteChip(plan, bytes, progress);
  Mismatch mismatch;
  if (!options.noVerify) {
    progress.Restart("verify", plan.length);
    mismatch = VerifyChip(plan, bytes, progress);
  }
  progress.Finish();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  session.Close();

  if (mismatch.count > 0) {
    ReportError(MismatchText(plan, mismatch));
    return kExitVerifyMismatch;
  }
  Say(options.chip, std::string(options.noVerify ? "wrote " : "wrote and verified ") +
                        std::to_string(plan.length) + " bytes of " + options.input + " to " +
                        ChipLabel(plan) + " (" + SecondsText(took.count()) + ")");
  return kExitOk;
}

}  // namespace

void setup_write(CLI::App& app) {
  auto options = std::make_shared<WriteOptions>();
  CLI::App* command = app.add_subcommand("write", "Write a file into the chip, then verify it");
  AddChipOptions(*command, options->chip);
  AddImageOptions(*command, options->image, true);
  command->add_option("-i,--input", options->input, "The image file to write")->required();
  command->add_flag("--no-verify", options->noVerify, "Do not read the chip back");
  command->footer(
      "Examples:\n"
      "  lpt-eeprom write -c 25040 -i chip.bin\n"
      "  lpt-eeprom write -c 93C46 --word-order be -i dump.hex\n"
      "The whole image is checked before the chip is touched. A 25xx write clears the\n"
      "block-protect bits first. Exit code 1 when the read-back differs.");
  RunOnParse(*command, [options] { return run_write(*options); });
}

}  // namespace lpt::cli
