#include <CLI/CLI.hpp>
#include <memory>

#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/ProgressBar.h"
#include "cli/TerminalUi.h"
#include "program/ExitCodes.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "support/RunErrors.h"

namespace lpt::cli {

namespace {

struct FillOptions {
  ChipOptions chip;
  std::string value;
  bool noVerify = false;
};

// Hex digits, with or without 0x: "55" is 0x55, as in the window's box.
uint32_t ParseValue(const std::string& text, const ChipPlan& plan) {
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
  }
  const uint32_t widest = plan.wordBits == 16 ? 0xFFFFu : 0xFFu;
  const std::string expected = "expected hex digits from 0 to " + HexText(widest);
  if (digits.empty()) throw UsageError("--value \"" + text + "\": " + expected);
  uint64_t value = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) throw UsageError("--value \"" + text + "\": " + expected);
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > widest) {
      throw UsageError("--value " + text + " is too wide for the " + std::to_string(plan.wordBits) +
                       "-bit words of " + ChipLabel(plan) + ": at most " + HexText(widest));
    }
  }
  return static_cast<uint32_t>(value);
}

int run_fill(const FillOptions& options) {
  const ChipPlan plan = PlanChip(options.chip);
  const uint32_t value = ParseValue(options.value, plan);
  const std::string valueText = HexText(value, plan.wordBits / 4);
  ChipSession session(options.chip, plan, "fill " + ChipLabel(plan) + " with " + valueText,
                      TerminalUi());
  ProgressBar progress("fill", plan.length, ShowProgress(options.chip));
  FillChip(plan, value, progress, InterruptFlag());
  Mismatch mismatch;
  if (!options.noVerify) {
    progress.Restart("verify", plan.length);
    mismatch = VerifyChip(plan, FilledImage(plan, value), progress, InterruptFlag());
  }
  progress.Finish();
  session.Close();

  if (mismatch.count > 0) {
    ReportError(MismatchText(plan, mismatch));
    return kExitVerifyMismatch;
  }
  Say(options.chip,
      "filled " + ChipLabel(plan) + " with " + valueText + (options.noVerify ? "" : " (verified)"));
  return kExitOk;
}

}  // namespace

void setup_fill(CLI::App& app) {
  auto options = std::make_shared<FillOptions>();
  CLI::App* command = app.add_subcommand(
      "fill", "Write one value to every word (93xx: ERAL then WRAL; 25xx: every byte)");
  AddChipOptions(*command, options->chip);
  command->add_option("--value", options->value, "The word in hex: 55, 0x55, 0xABCD")->required();
  command->add_flag("--no-verify", options->noVerify, "Do not read the chip back");
  command->footer(
      "Example:\n"
      "  lpt-eeprom fill -c 93C66 --value 0x0055\n"
      "The value must fit the word: 8 bits for 25xx and 93xx --org 8, 16 bits for x16.");
  RunOnParse(*command, [options] { return run_fill(*options); });
}

}  // namespace lpt::cli
