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
#include "session/ChipGuard.h"
#include "session/ChipSession.h"

namespace lpt::cli {

namespace {

struct ReadOptions {
  ChipOptions chip;
  ImageOptions image;
  std::string output;
};

int run_read(const ReadOptions& options) {
  ChipPlan plan = PlanChip(options.chip);
  PlanRange(plan, options.image);
  CheckOutputFile(options.output);

  ChipSession session(options.chip, plan, "", TerminalUi());
  ProgressBar progress("read", plan.length, ShowProgress(options.chip));
  std::vector<uint8_t> bytes = ReadChip(session, plan, progress, InterruptFlag());
  progress.Finish();
  session.Close();
  const std::string warning = ReadWarning(plan, bytes);
  if (!warning.empty()) ReportError("warning: " + warning);

  // Only a complete read reaches the file, and the file appears whole.
  const std::string checksums = ChecksumText(plan, bytes, options.chip.verbose);
  SaveImage(options.output, options.image, plan, std::move(bytes));
  Say(options.chip, "read " + std::to_string(plan.length) + " bytes from " + ChipLabel(plan) +
                        " into " + options.output + " " + TookText() + "; " + checksums);
  return kExitOk;
}

}  // namespace

void setup_read(CLI::App& app) {
  auto options = std::make_shared<ReadOptions>();
  CLI::App* command = app.add_subcommand("read", "Read the chip (or a range of it) into a file");
  AddChipOptions(*command, options->chip);
  AddImageOptions(*command, options->image, false);
  command->add_option("-o,--output", options->output, "The image file to write")->required();
  command->footer(
      "Examples:\n"
      "  lpt-eeprom read -c 25040 -o chip.bin\n"
      "  lpt-eeprom read -c 93C66 --org 8 --offset 0x100 --length 64 -o part.hex\n"
      "The file appears only when the whole read succeeded.");
  RunOnParse(*command, [options] { return run_read(*options); });
}

}  // namespace lpt::cli
