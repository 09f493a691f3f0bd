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
#include "session/ChipGuard.h"
#include "session/ChipSession.h"
#include "session/ReadPasses.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

// More passes than this tell nothing more about a socket.
constexpr uint32_t kMostPasses = 99;

struct ReadOptions {
  ChipOptions chip;
  ImageOptions image;
  std::string output;
  uint32_t passes = 1;
  bool majority = false;
  bool retrySlower = false;
};

void CheckPassOptions(const ReadOptions& options) {
  if (options.majority && (options.passes < 3 || options.passes % 2 == 0)) {
    throw UsageError(
        "--majority needs an odd number of passes, 3 or more (--passes 3), so that "
        "every bit has a majority");
  }
  if (options.retrySlower && options.passes < 2) {
    throw UsageError("--retry-slower compares passes: give --passes 2 or more");
  }
  CheckRetrySlower(options.chip, options.retrySlower);
}

// What the passes came to: the bytes for the file and what the summary
// says of them.
struct PassOutcome {
  std::vector<uint8_t> bytes;
  std::string said;  // "; the 3 passes agreed"
};

int run_read(const ReadOptions& options) {
  CheckPassOptions(options);
  ChipPlan plan = PlanChip(options.chip);
  PlanRange(plan, options.image);
  if (GangChosen(options.chip)) {
    CheckGangOptions(options.retrySlower, options.passes);
    return GangRead(options.chip, plan, options.image, options.output);
  }
  CheckOutput(options.output, options.image);

  PassOutcome outcome;
  bool disagreed = false;
  const uint32_t clockUs = RunRetryingSlower(
      options.chip, options.retrySlower,
      [&](const ChipOptions& chip, bool last) -> std::optional<std::string> {
        ChipSession session(chip, plan, "", TerminalUi());
        ProgressBar progress("read", uint64_t{plan.length} * options.passes, ShowProgress(chip));
        std::vector<std::vector<uint8_t>> passes =
            ReadPasses(session, plan, options.passes, progress, InterruptFlag());
        progress.Finish();
        session.Close();
        if (options.passes == 1) {
          outcome.bytes = std::move(passes.front());
          return std::nullopt;
        }
        const PassComparison comparison = ComparePasses(plan, passes);
        if (comparison.agreed()) {
          outcome.bytes = std::move(passes.front());
          outcome.said = "; the " + std::to_string(options.passes) + " passes agreed";
          return std::nullopt;
        }
        if (!last) return "the passes disagree: " + DisagreementText(plan, comparison);
        std::fputs(StabilityMap(comparison).c_str(), stderr);
        disagreed = true;
        if (!options.majority) {
          ReportError("the passes disagree: " + DisagreementText(plan, comparison) + "; " +
                      OutputName(options.output) +
                      " was not written (--majority writes the bitwise majority of an odd "
                      "number of passes)");
          return std::nullopt;
        }
        ReportError("warning: the passes disagree; " + OutputName(options.output) +
                    " holds the bitwise majority of the " + std::to_string(options.passes) +
                    " passes, which decided " + std::to_string(comparison.unstable.size()) +
                    (comparison.unstable.size() == 1 ? " byte: " : " bytes: ") +
                    DecidedBytesText(comparison));
        outcome.bytes = comparison.majority;
        outcome.said = "; the majority of " + std::to_string(options.passes) + " passes";
        return std::nullopt;
      });
  if (disagreed && !options.majority) return kExitVerifyMismatch;
  if (clockUs != options.chip.access.clockUs && !disagreed) {
    outcome.said += " at " + ClockText(clockUs) + " (use " + ClockText(clockUs) +
                    " on this socket: faster clocks read differently)";
  }
  const std::string warning = ReadWarning(plan, outcome.bytes);
  if (!warning.empty()) ReportError("warning: " + warning);

  // Only a complete read reaches the file, and the file appears whole.
  const std::string checksums = ChecksumText(plan, outcome.bytes, options.chip.verbose);
  SaveOutputImage(options.output, options.image, plan, std::move(outcome.bytes));
  Say(options.chip, "read " + std::to_string(plan.length) + " bytes from " + ChipLabel(plan) +
                        " into " + OutputName(options.output) + " " + TookText() + outcome.said +
                        "; " + checksums);
  return kExitOk;
}

}  // namespace

void setup_read(CLI::App& app) {
  auto options = std::make_shared<ReadOptions>();
  CLI::App* command = app.add_subcommand("read", "Read the chip (or a range of it) into a file");
  AddChipOptions(*command, options->chip);
  AddImageOptions(*command, options->image, false);
  command
      ->add_option("-o,--output", options->output,
                   "The image file to write (- for standard output); on a gang board one per "
                   "socket, %n standing for its number (chip-%n.bin)")
      ->required();
  command
      ->add_option("--passes", options->passes,
                   "Read the range N times and write the file only when every pass read the "
                   "same (a worn socket, long leads, a test clip); else a stability map on "
                   "stderr and exit code 1")
      ->check(CLI::Range(uint32_t{1}, kMostPasses));
  command->add_flag("--majority", options->majority,
                    "With an odd --passes: when the passes disagree, write the bitwise majority "
                    "and name the bytes it decided");
  AddRetrySlowerOption(*command, options->retrySlower);
  command->footer(
      "Examples:\n"
      "  lpt-eeprom read -c 25040 -o chip.bin\n"
      "  lpt-eeprom read -c 93C66 --org 8 --offset 0x100 --length 64 -o part.hex\n"
      "  lpt-eeprom read -c 25040 -o - | xxd\n"
      "  lpt-eeprom read -c 25040 --passes 3 --retry-slower -o chip.bin   # through a clip\n"
      "The file appears only when the whole read succeeded.");
  RunOnParse(*command, [options] { return run_read(*options); });
}

}  // namespace lpt::cli
