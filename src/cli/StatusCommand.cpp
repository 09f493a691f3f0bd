#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "cli/CommandRunner.h"
#include "cli/Commands.h"
#include "cli/TerminalUi.h"
#include "hardware/SpiInstructions.h"
#include "program/ExitCodes.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "support/RunErrors.h"
#include "support/StrUnit.h"

namespace lpt::cli {

namespace {

struct StatusOptions {
  ChipOptions chip;
};

// BP1:BP0 = 01 upper quarter, 10 upper half, 11 all, on every 25xx part.
std::string ProtectedText(const ChipPlan& plan, uint8_t status) {
  const uint32_t size = plan.chip.sizeBytes;
  const int level = (status & (kSpiStatusBp0 | kSpiStatusBp1)) >> kSpiStatusBpShift;
  if (level == 0) return "none";
  const uint32_t first = level == 1 ? size / 4 * 3 : level == 2 ? size / 2 : 0;
  return HexText(first, 3) + ".." + HexText(size - 1, 3);
}

int run_status(const StatusOptions& options) {
  const ChipPlan plan = PlanChip(options.chip);
  if (plan.microwire() || plan.i2c()) {
    throw UsageError("status: the " + std::string(plan.chip.name) +
                     " has no status register (25-series chips only)");
  }
  ChipSession session(options.chip, plan, "", TerminalUi());
  const uint8_t status = ReadStatusRegister(session);
  session.Close();

  auto bit = [status](uint8_t mask) { return (status & mask) != 0 ? 1 : 0; };
  std::printf("status %s (%s)\n", HexText(status, 2).c_str(), IntToBase(status, 2, 8).c_str());
  std::printf("  WIP %d  write in progress\n", bit(kSpiStatusBusy));
  std::printf("  WEL %d  write enable latch\n", bit(kSpiStatusWel));
  std::printf("  BP0 %d\n", bit(kSpiStatusBp0));
  std::printf("  BP1 %d  protected: %s\n", bit(kSpiStatusBp1), ProtectedText(plan, status).c_str());
  return kExitOk;
}

}  // namespace

void setup_status(CLI::App& app) {
  auto options = std::make_shared<StatusOptions>();
  CLI::App* command = app.add_subcommand("status", "Show a 25xx chip's status register, decoded");
  AddChipOptions(*command, options->chip);
  command->footer(
      "Example:\n"
      "  lpt-eeprom status -c 25040\n"
      "A status of 0xFF usually means no chip answers (or one busy writing).");
  RunOnParse(*command, [options] { return run_status(*options); });
}

}  // namespace lpt::cli
