#include "cli/SlowerRetry.h"

#include <CLI/CLI.hpp>

#include "cli/CommandRunner.h"
#include "session/ChipAccess.h"
#include "support/RunErrors.h"

namespace lpt::cli {

void AddRetrySlowerOption(CLI::App& command, bool& retrySlower) {
  command.add_flag("--retry-slower", retrySlower,
                   "When the reads come back wrong, run again with the clock half period "
                   "doubled each time (from --clock-us, else 1 us), up to " +
                       std::to_string(kSlowestRetryClockUs) +
                       " us, and name the clock that read right");
}

void CheckRetrySlower(const ChipOptions& options, bool retrySlower) {
  if (retrySlower && !options.access.fast()) {
    throw UsageError(
        "--retry-slower slows the fast path's clock; --timing reference has fixed timing");
  }
}

std::string ClockText(uint32_t clockUs) {
  return clockUs == 0 ? "the datasheet clock" : "--clock-us " + std::to_string(clockUs);
}

uint32_t RunRetryingSlower(const ChipOptions& options, bool retry, const SlowerAttempt& attempt) {
  ChipOptions run = options;
  while (true) {
    const std::optional<uint32_t> slower = retry ? SlowerClock(run.access.clockUs) : std::nullopt;
    const bool last = !slower;
    std::optional<std::string> wrong;
    try {
      wrong = attempt(run, last);
    } catch (const ChipNotAnswering& error) {
      if (last) throw;
      wrong = error.what();
    }
    if (!wrong || last) return run.access.clockUs;
    ReportError("at " + ClockText(run.access.clockUs) + ": " + *wrong + "; trying again at " +
                ClockText(*slower));
    run.access.clockUs = *slower;
  }
}

}  // namespace lpt::cli
