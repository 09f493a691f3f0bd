#include <CLI/CLI.hpp>
#include <memory>

#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/GangCommands.h"
#include "cli/ImageFiles.h"
#include "cli/Interrupt.h"
#include "cli/ProgressBar.h"
#include "cli/SlowerRetry.h"
#include "cli/StandardStreams.h"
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
  bool retrySlower = false;
};

int run_verify(const VerifyOptions& options) {
  CheckRetrySlower(options.chip, options.retrySlower);
  ChipPlan plan = PlanChip(options.chip);
  PlanRange(plan, options.image);
  const LoadedImage image = LoadInputImage(options.input, options.image, plan);
  if (!image.whole()) {
    Say(options.chip, InputName(options.input) + " compares " + std::to_string(image.bytesSet) +
                          " of " + std::to_string(plan.length) +
                          " bytes; the rest are not compared");
  }

  if (GangChosen(options.chip)) {
    CheckGangOptions(options.retrySlower);
    return GangVerify(options.chip, plan, image, options.input);
  }
  std::vector<uint8_t> chip;
  bool differs = false;
  auto verifyAt = [&](const ChipOptions& attempt, bool last) -> std::optional<std::string> {
    ChipSession session(attempt, plan, "", TerminalUi());
    ProgressBar progress("verify", plan.length, ShowProgress(attempt));
    chip = ReadChip(session, plan, progress, InterruptFlag());
    const Mismatch mismatch = Compare(plan, image.bytes, chip, image.set);
    progress.Finish();
    session.Close();
    if (mismatch.count() == 0) return std::nullopt;
    if (!last) return MismatchText(plan, mismatch);
    ReportError(MismatchText(plan, mismatch));
    differs = true;
    return std::nullopt;
  };
  const uint32_t clockUs = RunRetryingSlower(options.chip, options.retrySlower, verifyAt);
  if (differs) return kExitVerifyMismatch;
  const std::string slower = clockUs == options.chip.access.clockUs
                                 ? ""
                                 : "at " + ClockText(clockUs) + " (use " + ClockText(clockUs) +
                                       " on this socket: faster clocks read it wrong) ";
  // The check values are the chip's: for a whole image the file's as well.
  Say(options.chip, ChipLabel(plan) + " matches " + InputName(options.input) + " (" +
                        std::to_string(image.bytesSet) + " bytes) " + slower + TookText() + "; " +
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
  command
      ->add_option("-i,--input", options->input,
                   "The image file to compare with (- for standard input)")
      ->required();
  AddRetrySlowerOption(*command, options->retrySlower);
  command->footer(
      "Example:\n"
      "  lpt-eeprom verify -c 25040 -i chip.bin\n"
      "A HEX or S-record file is compared only where it holds bytes. Exit code 1 when\n"
      "they differ, with the first differing address.");
  RunOnParse(*command, [options] { return run_verify(*options); });
}

}  // namespace lpt::cli
