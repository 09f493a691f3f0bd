#include <CLI/CLI.hpp>
#include <memory>

#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/ProgressBar.h"
#include "cli/Summary.h"
#include "cli/TerminalUi.h"
#include "formats/ImageFile.h"
#include "program/ExitCodes.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"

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
  const LoadedImage image = LoadImage(options.input, options.image, plan);
  if (!image.whole()) {
    Say(options.chip, options.input + " compares " + std::to_string(image.bytesSet) + " of " +
                          std::to_string(plan.length) + " bytes; the rest are not compared");
  }

  ChipSession session(options.chip, plan, "", TerminalUi());
  ProgressBar progress("verify", plan.length, ShowProgress(options.chip));
  const std::vector<uint8_t> chip = ReadChip(session, plan, progress, InterruptFlag());
  const Mismatch mismatch = Compare(plan, image.bytes, chip, image.set);
  progress.Finish();
  session.Close();

  if (mismatch.count() > 0) {
    ReportError(MismatchText(plan, mismatch));
    return kExitVerifyMismatch;
  }
  // The check values are the chip's: for a whole image the file's as well.
  Say(options.chip, ChipLabel(plan) + " matches " + options.input + " (" +
                        std::to_string(image.bytesSet) + " bytes) " + TookText() + "; " +
                        (image.whole() ? "" : "the range: ") +
                        ChecksumText(plan, chip, options.chip.verbose));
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
      "A HEX or S-record file is compared only where it holds bytes. Exit code 1 when\n"
      "they differ, with the first differing address.");
  RunOnParse(*command, [options] { return run_verify(*options); });
}

}  // namespace lpt::cli
